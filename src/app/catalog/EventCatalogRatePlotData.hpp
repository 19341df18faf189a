#pragma once
// The event-rate histogram of one catalog as the rate plot draws it: bar
// centres in Julian days, the percentage of the catalog's dated events in
// each bar, the axis ranges (the y range's lower end is every bar's base),
// the bar width, the time axis's title and annotations. Each value made gets
// a new id and compares equal only to itself, so every recomputation redraws.

#include <array>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/waveforms/WaveformsPlotAnnotation.hpp"

namespace Corvale {

struct EventCatalogRatePlotData {
    Support::UUID id;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    std::vector<double> x;
    std::vector<double> y;
    std::array<double, 2> xRange{0, 0};
    std::array<double, 2> yRange{0, 0};
    float xBin = 0;
    std::string title;
    std::vector<WaveformsPlotAnnotation> annotations;

    // Field 0 a bar's location, 1 its tip, 2 its base; none for other fields
    // or a record out of range.
    std::optional<double> value(int field, size_t record) const;

    friend bool operator==(const EventCatalogRatePlotData& a, const EventCatalogRatePlotData& b) { return a.id == b.id; }
};

} // namespace Corvale

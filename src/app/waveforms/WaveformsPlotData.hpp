#pragma once
// One event's stacked waveform plot as a value: one entry per graph (the gain
// stages, then the auxiliary channels; entry 0 is drawn at the bottom) and
// what all graphs share, the theme, the time interval (seconds) and the
// factor from seconds to the unit of the x values (microseconds). Built by
// WaveformsPlotModel, published by the viewer model, drawn by WaveformsPlot.
// Two values are equal only when they come from the same build (`id`), so
// every rebuild counts as a change and redraws.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/waveforms/WaveformsPlotAnnotation.hpp"
#include "app/waveforms/WaveformsPlotMarker.hpp"

namespace Corvale {

struct WaveformsPlotData {
    struct PlotData {
        int id = 0;
        std::vector<double> x; // scaled by the owner's xScale
        std::vector<float> y;
        std::array<double, 2> yRange{0, 1};
        std::string yTitle;
        std::string title;
        std::vector<WaveformsPlotAnnotation> annotations;
        std::vector<WaveformsPlotMarker> markers;

        size_t numberOfRecords() const { return std::min(x.size(), y.size()); }
        // Field 0 gives x, field 1 y of a record; nothing for other fields
        // and for an index outside the arrays.
        std::optional<double> number(int field, size_t index) const;
    };

    Support::UUID id;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    std::vector<PlotData> plotData;
    std::array<double, 2> xRange{0, 0};
    double xScale = 1e6;

    friend bool operator==(const WaveformsPlotData& a, const WaveformsPlotData& b) { return a.id == b.id; }
};

} // namespace Corvale

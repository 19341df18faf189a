#pragma once
// The time-of-flight peaks of one catalog event as the event plot draws
// them: one vertical stem per peak at its time (µs) from 0 to its height
// relative to the first peak, as three entries per peak in `xPeaks` and
// `yPeaks` (t, t, gap and 0, h, gap), and one annotation per peak with its
// time. A new id per value; values compare equal only by id.

#include <optional>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/waveforms/WaveformsPlotAnnotation.hpp"

namespace Corvale {

struct EventCatatalogEventPlotData {
    Support::UUID id;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    std::vector<std::optional<double>> xPeaks;
    std::vector<std::optional<float>> yPeaks;
    std::vector<WaveformsPlotAnnotation> annotations;

    // Field 0 the x value, field 1 the y value; none for a gap, another
    // field or a record out of range.
    std::optional<double> value(int field, size_t record) const;

    friend bool operator==(const EventCatatalogEventPlotData& a, const EventCatatalogEventPlotData& b) {
        return a.id == b.id;
    }
};

} // namespace Corvale

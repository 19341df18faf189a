/*
 * Looks up one value of a record, checking each field against its own array, so a longer x still
 * answers past numberOfRecords().
 */
#include "app/waveforms/WaveformsPlotData.hpp"

namespace Corvale {

std::optional<double> WaveformsPlotData::PlotData::number(int field, size_t index) const {
    if (field == 0 && index < x.size()) return x[index];
    if (field == 1 && index < y.size()) return double(y[index]);
    return std::nullopt;
}

} // namespace Corvale

#pragma once
// Auxiliary channels for the event-record tests: waveforms of stored samples
// converted by a factor, a spectrometer whose auxiliary definitions are given
// in channel order, and grid sensors of three grids.

#include <memory>
#include <vector>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Waveforms/Waveform.hpp"

namespace AuxiliaryFixture {

using Instruments::AuxiliaryChannel;
using Instruments::WaveformDefinition;
using Waveforms::WaveformType;

// Channel wf<id + 1>: samples from t0 every dt.
inline std::shared_ptr<Waveforms::Waveform> waveform(int64_t id, std::vector<float> samples = {0, 1, 2, 3},
                                                     double t0 = 0, double dt = 1e-6, float factor = 1) {
    return Waveforms::Waveform::make(std::move(samples), std::nullopt, {t0}, {dt}, Support::UUID(), id, "",
                                     Waveforms::RawDataSource::waveform, Waveforms::RawDataConversionMethod::factor,
                                     factor, "");
}

inline WaveformDefinition definition(WaveformType type, AuxiliaryChannel channel, std::string symbol = "QT") {
    WaveformDefinition d;
    d.waveformType = type;
    d.channel = channel;
    d.symbol = std::move(symbol);
    return d;
}

inline Instruments::GridSensorDefinition gridSensor(Instruments::GridFeatureType type) {
    std::vector<Instruments::GridDefinition> grids;
    for (const double p : {0.3, 0.2, 0.1})
        grids.emplace_back(std::nullopt, "grid", Instruments::meters(p), Instruments::GridDefinition().orientation,
                           false, 1.0);
    return Instruments::GridSensorDefinition(std::nullopt, "sensor", type, grids);
}

inline std::shared_ptr<Instruments::Spectrometer> spectrometer(std::vector<WaveformDefinition> definitions) {
    auto s = Instruments::Spectrometer::make();
    s->auxiliaryDefinitions.write(Instruments::SharedList<WaveformDefinition>(std::move(definitions)));
    return s;
}

} // namespace AuxiliaryFixture

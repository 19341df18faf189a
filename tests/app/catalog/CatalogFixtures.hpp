#pragma once
// Processed events, catalogs, spectrometers and a loaded SPICE set-up for the
// event catalogue's tests. The SPICE set-up is the test sky of the wrapper's
// tests with a clock for the Ruma host only (-1104; ephemeris time = clock
// + 1000 s): the Tavo host's clock is unknown, so a conversion on the wrong
// spacecraft fails. The Qor host circles the Earth at 50000 km.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../spice/SpiceTestSky.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "events/records/ProcessedEvent.hpp"
#include "spice/SpiceItem.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace CatalogFixtures {

using P = Events::ProcessedEventParameter;
using Value = Events::ProcessedEventValue;
using Parameters = std::vector<std::pair<P, Value>>;

inline Value integer(int64_t v) { return Value::integer(v); }
inline Value real(double v) { return Value::real(v); }
inline Value boolean(bool v) { return Value::boolean(v); }

inline Events::ProcessedEvent event(int64_t number, double instrumentTime, const Parameters& values = {}) {
    Events::ProcessedEvent::Parameters parameters;
    for (const auto& [key, value] : values) parameters[key] = value;
    return Events::ProcessedEvent(Support::UUID(), instrumentTime, number, std::nullopt, parameters);
}

// The maximum-amplitude triple of a charge channel (index, time, amplitude).
inline Parameters maximum(P index, P time, P amplitude, int64_t value) {
    return {{index, integer(3)}, {time, real(1e-6)}, {amplitude, integer(value)}};
}
inline Parameters qiMaximum(int64_t v) { return maximum(P::qiMaximumAmplitudeIndex, P::qiMaximumAmplitudeTime, P::qiMaximumAmplitude, v); }
inline Parameters qtMaximum(int64_t v) { return maximum(P::qtMaximumAmplitudeIndex, P::qtMaximumAmplitudeTime, P::qtMaximumAmplitude, v); }
inline Parameters qvMaximum(int64_t v) { return maximum(P::qvMaximumAmplitudeIndex, P::qvMaximumAmplitudeTime, P::qvMaximumAmplitude, v); }
inline Parameters operator+(Parameters a, const Parameters& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::shared_ptr<PacketHandler::CatalogData> catalog(std::vector<Events::ProcessedEvent> events,
                                                           std::map<int64_t, int64_t> perCategory = {},
                                                           std::optional<int64_t> numberOfEvents = std::nullopt,
                                                           PacketHandler::CatalogData::Parameters parameters = {}) {
    const int64_t n = numberOfEvents.value_or(int64_t(events.size()));
    return std::make_shared<PacketHandler::CatalogData>(Shardmill::InstrumentType::tavo, Support::UUID(),
                                                        std::move(parameters), std::move(events), n, 0, n,
                                                        std::move(perCategory), std::vector<Support::UUID>{});
}

// A distance of the Qor host from `primary` (the Earth: 50000 km).
inline Spice::SpiceItem distance(const std::string& symbol, double unit, const std::string& unitName,
                                 const std::string& format, Spice::SpiceObject primary = Spice::SpiceObject::earth) {
    Spice::SpiceItem item;
    item.symbol = symbol;
    item.observable = Spice::SpiceItem::Observable::distance;
    item.observer = Spice::SpiceObject::qorHost;
    item.primary = primary;
    item.unit = unit;
    item.unitName = unitName;
    item.valueFormat = format;
    return item;
}

inline Spice::SpiceItem speed() {
    Spice::SpiceItem item;
    item.symbol = "v";
    item.observable = Spice::SpiceItem::Observable::scSpeed;
    return item;
}

// Charge definitions (a factor of none leaves the channel out) and orbit observables.
inline std::shared_ptr<Instruments::Spectrometer> spectrometer(std::optional<float> qi, std::optional<float> qt,
                                                               std::optional<float> qv,
                                                               std::optional<std::vector<Spice::SpiceItem>> observables = {}) {
    auto s = std::make_shared<Instruments::Spectrometer>();
    std::vector<Instruments::WaveformDefinition> definitions;
    const auto add = [&](std::optional<float> factor, Waveforms::WaveformType type) {
        if (!factor) return;
        Instruments::WaveformDefinition d;
        d.waveformType = type;
        d.conversion = *factor;
        definitions.push_back(d);
    };
    add(qi, Waveforms::WaveformType::ionGridWaveform);
    add(qt, Waveforms::WaveformType::targetWaveform);
    add(qv, Waveforms::WaveformType::velocityGridWaveform);
    s->auxiliaryDefinitions.write(Instruments::SharedList<Instruments::WaveformDefinition>(definitions));
    s->orbitObservables.write(std::move(observables));
    return s;
}

inline std::string metaKernel() { return SpiceTestSky::metaKernelWithClock(1104, "1000", "ruma.tsc", "catalog.tm"); }

// A loaded set-up of the test sky on the Ruma host's clock.
inline Spice::SpiceSetup loadedSetup(Spice::SpiceObject spacecraft = Spice::SpiceObject::rumaHost) {
    auto setup = Spice::SpiceSetup::withMetaKernel(spacecraft, metaKernel());
    setup.load();
    return setup;
}

} // namespace CatalogFixtures

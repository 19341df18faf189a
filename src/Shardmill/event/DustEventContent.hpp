#pragma once
// What the event contents of Ruma and Tavo share, written once: identity
// (running count, deterministic identifier, packet identifiers, AID, event
// number, instrument time), the readings for display, the three
// time-of-flight waveforms and the ion-grid charge waveform, the target,
// multiplier and reflectron voltages, the polarity, the problems met on the
// way, and the keyed form around what each instrument adds
// (`RumaEventContent`, `TavoEventContent`).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/EventSamples.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/EventHeaderFields.hpp"
#include "Shardmill/waveform/EventWaveform.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class KeyedEncodingContainer;
}

namespace Shardmill {

struct DustEventContent : InstrumentEventContent {
    InstrumentType instrument;
    int64_t eventCount = 0;
    Support::UUID uuid = Support::UUID::nil();
    std::vector<Support::UUID> packetIDs;  // not encoded
    int64_t aid = 0;
    int64_t eventNumber = 0;
    double instrumentTime = 0;
    std::vector<InstrumentValue::InstrumentValue> instrumentValues;
    EventWaveform lowGainTof;
    EventWaveform midGainTof;
    EventWaveform highGainTof;
    EventWaveform qiWaveform;  // slow channel 1, ion grid
    std::optional<double> targetVoltage;
    std::optional<double> multiplierVoltage;
    std::optional<double> reflectronVoltage;
    bool polarityIsPositive = true;
    std::vector<ShardmillError> issues;

    InstrumentType instrumentType() const override { return instrument; }
    // "eventCount", "instrument" to "instrumentValues", what the instrument
    // adds there, the time-of-flight waveforms and "qiWaveform", the
    // instrument's other charge waveforms, then "targetVoltage" to "issues";
    // absent voltages as null.
    void encode(Support::Encoder& encoder) const override;

protected:
    explicit DustEventContent(InstrumentType instrument) : instrument(instrument) {}

    // Takes the running count, AID, instrument time, packet identifiers,
    // polarity and issues of an assembled event.
    template <typename Event>
    void takeEvent(const Event& event) {
        eventCount = event.eventCount;
        aid = event.aid;
        instrumentTime = event.instrumentTime();
        packetIDs = event.packetIDs();
        polarityIsPositive = event.polarityIsPositive;
        issues = event.issues;
    }
    // The three time-of-flight waveforms, starting `tofStart` seconds from the trigger.
    void setTofWaveforms(const EventSamples& samples, double tofStart);
    // Logs the waveforms' pre- and post-trigger spans at debug level, the log
    // lines opening with the instrument's name ("Tavo").
    void logTiming(std::string_view instrumentName, const EventHeaderFields& header, double offset,
                   size_t chargeSamples) const;

    // The instrument's keys after "instrumentValues" and after "qiWaveform".
    virtual void encodeAfterReadings(Support::KeyedEncodingContainer&) const {}
    virtual void encodeChargeWaveforms(Support::KeyedEncodingContainer&) const = 0;

    // The key of an integer value in a content's coding-key table.
    template <size_t N>
    static std::optional<std::string_view> codingKey(const std::array<std::pair<std::string_view, int64_t>, N>& keys,
                                                     int64_t intValue) {
        for (const auto& [name, value] : keys)
            if (value == intValue) return name;
        return std::nullopt;
    }
};

} // namespace Shardmill

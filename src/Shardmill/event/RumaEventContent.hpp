#pragma once
// The decoded, self-contained record of one Ruma impact event that the event
// extraction publishes: identity (running count, deterministic identifier,
// packet identifiers, AID, event number, instrument time), 44 readings, the
// three time-of-flight and three charge waveforms with their time axes, the
// target, multiplier and reflectron voltages, the polarity and the problems
// met on the way. The application builds its spectrum objects from it.
// Written (JSON), never read back.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/waveform/EventWaveform.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/ShardmillError.hpp"
#include "Support/core/UUID.hpp"

namespace Shardmill {

struct RumaEvent;

struct RumaEventContent : InstrumentEventContent {
    InstrumentType instrument = InstrumentType::ruma;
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
    EventWaveform qiWaveform;          // slow channel 1, ion grid
    EventWaveform qtHighGainWaveform;  // slow channel 0
    EventWaveform qtLowGainvWaveform;  // slow channel 2 (coded "qvLowGainWaveform")
    std::optional<double> targetVoltage;
    std::optional<double> multiplierVoltage;
    std::optional<double> reflectronVoltage;
    bool polarityIsPositive = true;
    std::vector<ShardmillError> issues;

    // Builds the content of an extracted event. Throws `missingEventHeader`
    // (ruma) for an event without header and `invalidEventContent` for a
    // sample the waveforms cannot hold.
    explicit RumaEventContent(const RumaEvent& event);

    // The coding keys with their integer values (13 names no key).
    static const std::array<std::pair<std::string_view, int64_t>, 18>& codingKeys();
    static std::optional<std::string_view> codingKey(int64_t intValue);

    InstrumentType instrumentType() const override { return instrument; }
    // "eventCount" first, then "instrument" to "issues"; absent voltages as null.
    void encode(Support::Encoder& encoder) const override;
};

} // namespace Shardmill

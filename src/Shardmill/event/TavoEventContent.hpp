#pragma once
// The decoded, self-contained record of one Tavo dust event that the packet
// library publishes and the application turns into a spectrum object:
// identity (running count, deterministic identifier, packet identifiers,
// AID, event number, instrument time), the readings for display, the three
// time-of-flight waveforms and the three charge waveforms (`qi` ion grid,
// `qt` target, `qv` velocity grid) with their time axes, the target,
// multiplier and reflectron voltages, the polarity, a completeness flag and
// the problems met on the way. Incomplete events without a header are
// accepted with empty waveforms. Written (JSON), never read back.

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

struct TavoEvent;

struct TavoEventContent : InstrumentEventContent {
    InstrumentType instrument = InstrumentType::tavo;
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
    EventWaveform qtWaveform;  // slow channel 0, target
    EventWaveform qvWaveform;  // slow channel 2, velocity grid
    std::optional<double> targetVoltage;
    std::optional<double> multiplierVoltage;
    std::optional<double> reflectronVoltage;
    bool polarityIsPositive = true;
    bool isComplete = false;
    std::vector<ShardmillError> issues;

    // Builds the content of an extracted event. Throws `missingEventHeader`
    // (tavo) for a complete event without a header and `invalidEventContent`
    // for a sample the waveforms cannot hold.
    explicit TavoEventContent(const TavoEvent& event);

    // The coding keys with their integer values (13 names no key).
    static const std::array<std::pair<std::string_view, int64_t>, 19>& codingKeys();
    static std::optional<std::string_view> codingKey(int64_t intValue);

    InstrumentType instrumentType() const override { return instrument; }
    // "eventCount" first, then "instrument" to "issues"; absent voltages as null.
    void encode(Support::Encoder& encoder) const override;
};

} // namespace Shardmill

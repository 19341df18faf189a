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

#include "Shardmill/event/DustEventContent.hpp"

namespace Shardmill {

struct TavoEvent;

struct TavoEventContent : DustEventContent {
    EventWaveform qtWaveform;  // slow channel 0, target
    EventWaveform qvWaveform;  // slow channel 2, velocity grid
    bool isComplete = false;

    // Builds the content of an extracted event. Throws `missingEventHeader`
    // (tavo) for a complete event without a header and `invalidEventContent`
    // for a sample the waveforms cannot hold.
    explicit TavoEventContent(const TavoEvent& event);

    // The coding keys with their integer values (13 names no key).
    static const std::array<std::pair<std::string_view, int64_t>, 19>& codingKeys();
    static std::optional<std::string_view> codingKey(int64_t intValue) {
        return DustEventContent::codingKey(codingKeys(), intValue);
    }

private:
    void encodeAfterReadings(Support::KeyedEncodingContainer& container) const override;
    void encodeChargeWaveforms(Support::KeyedEncodingContainer& container) const override;
};

} // namespace Shardmill

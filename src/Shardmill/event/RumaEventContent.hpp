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

#include "Shardmill/event/DustEventContent.hpp"

namespace Shardmill {

struct RumaEvent;

struct RumaEventContent : DustEventContent {
    EventWaveform qtHighGainWaveform;  // slow channel 0
    EventWaveform qtLowGainvWaveform;  // slow channel 2 (coded "qvLowGainWaveform")

    // Builds the content of an extracted event. Throws `missingEventHeader`
    // (ruma) for an event without header and `invalidEventContent` for a
    // sample the waveforms cannot hold.
    explicit RumaEventContent(const RumaEvent& event);

    // The coding keys with their integer values (13 names no key).
    static const std::array<std::pair<std::string_view, int64_t>, 18>& codingKeys();
    static std::optional<std::string_view> codingKey(int64_t intValue) {
        return DustEventContent::codingKey(codingKeys(), intValue);
    }

private:
    void encodeChargeWaveforms(Support::KeyedEncodingContainer& container) const override;
};

} // namespace Shardmill

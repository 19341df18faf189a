#pragma once
// Conversions of the Tavo instrument clock (sub-seconds in 0.00002 s),
// including its 16-bit short stamp: bits 10 to 15 whole seconds (0 to 63),
// bits 0 to 9 the sub-seconds shifted right by 6.

#include <cstdint>
#include <optional>

#include "Shardmill/framing/InstrumentTime.hpp"

namespace Shardmill {

struct TavoInstrumentTime {
    // seconds + subseconds × 0.00002.
    static double time(int64_t seconds, int64_t subseconds) { return InstrumentClock::time(seconds, subseconds); }
    static double time(uint64_t packed) { return InstrumentClock::time(packed); }
    static ClockParts clockParts(uint64_t packed) { return InstrumentClock::clockParts(packed); }

    // (stamp bits 10-15, (stamp bits 0-9) × 64).
    static ClockParts stampClockParts(uint16_t stamp) {
        return {static_cast<uint32_t>(stamp >> 10), static_cast<uint16_t>((stamp & 0x3FF) << 6)};
    }

    // ((stamp bits 10-15) + base) << 16 | (stamp bits 0-9) × 64; none when the
    // sum does not fit a signed 64-bit integer.
    static std::optional<uint64_t> packed(uint16_t stamp, int64_t baseSeconds) {
        int64_t seconds = 0;
        if (__builtin_add_overflow(int64_t{stamp >> 10}, baseSeconds, &seconds)) return std::nullopt;
        return (static_cast<uint64_t>(seconds) << 16) | (static_cast<uint64_t>(stamp & 0x3FF) << 6);
    }
};

static_assert(InstrumentTime<TavoInstrumentTime>);

} // namespace Shardmill

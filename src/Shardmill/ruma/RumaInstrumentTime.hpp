#pragma once
// Conversions of the Ruma instrument clock (sub-seconds in 0.00002 s) to and
// from floating-point seconds and to the spacecraft-clock text.

#include <cstdint>
#include <optional>
#include <string>

#include "Shardmill/framing/InstrumentTime.hpp"

namespace Shardmill {

struct RumaInstrumentTime {
    // seconds + subseconds × 0.00002.
    static double time(int64_t seconds, int64_t subseconds) { return InstrumentClock::time(seconds, subseconds); }
    static double time(uint32_t seconds, uint16_t subseconds) {
        return InstrumentClock::time(int64_t{seconds}, int64_t{subseconds});
    }
    static double time(uint64_t packed) { return InstrumentClock::time(packed); }
    static ClockParts clockParts(uint64_t packed) { return InstrumentClock::clockParts(packed); }

    // Whole seconds = floor(t); sub-seconds = the fraction / 0.00002, rounded
    // half away from zero, with no carry into the seconds (3.999995 gives
    // (3, 50000)). None for a time that is negative, not finite or 2^32 s or more.
    static std::optional<ClockParts> clockParts(double time);

    // "1/" + seconds + ":" + sub-seconds right-aligned in five places
    // ("1/7:  120"); none where `clockParts` gives none.
    static std::optional<std::string> sclkString(double time);
};

static_assert(InstrumentTime<RumaInstrumentTime>);

} // namespace Shardmill

#pragma once
// The instrument clock: whole seconds (unsigned 32-bit) and a sub-second count
// (unsigned 16-bit) in units of 0.00002 s (50,000 counts a second), and the
// protocol of the per-instrument conversions (`RumaInstrumentTime`,
// `TavoInstrumentTime`): `time(seconds, subseconds)` gives floating-point
// seconds. A packed clock value holds the seconds in bits 16 to 47 and the
// sub-seconds in bits 0 to 15.

#include <concepts>
#include <cstdint>

namespace Shardmill {

// Seconds and sub-seconds of the instrument clock.
struct ClockParts {
    uint32_t seconds = 0;
    uint16_t subseconds = 0;
    friend bool operator==(const ClockParts&, const ClockParts&) = default;
};

template <typename T>
concept InstrumentTime = requires(int64_t seconds, int64_t subseconds) {
    { T::time(seconds, subseconds) } -> std::same_as<double>;
};

namespace InstrumentClock {

inline constexpr double subsecondUnit = 0.00002;

inline double time(int64_t seconds, int64_t subseconds) {
    return static_cast<double>(seconds) + static_cast<double>(subseconds) * subsecondUnit;
}

inline ClockParts clockParts(uint64_t packed) {
    return {static_cast<uint32_t>((packed >> 16) & 0xFFFFFFFFu), static_cast<uint16_t>(packed & 0xFFFF)};
}

inline double time(uint64_t packed) {
    const ClockParts parts = clockParts(packed);
    return time(int64_t{parts.seconds}, int64_t{parts.subseconds});
}

} // namespace InstrumentClock

} // namespace Shardmill

/*
 * Splits floating-point seconds into clock parts and formats these as spacecraft-clock text,
 * passing an out-of-range time on as an empty optional.
 */
#include "Shardmill/ruma/RumaInstrumentTime.hpp"

#include <cmath>

#include <fmt/format.h>

namespace Shardmill {

std::optional<ClockParts> RumaInstrumentTime::clockParts(double time) {
    // Casting a double outside the uint32_t range is undefined, so NaN, infinities, negatives and
    // 2^32 upward stop here.
    if (!std::isfinite(time) || time < 0.0 || time >= 4294967296.0) return std::nullopt;
    const double seconds = std::floor(time);
    const double fraction = time - std::trunc(time);
    const double subseconds = std::round(fraction / InstrumentClock::subsecondUnit);
    if (subseconds >= 65536.0) return std::nullopt;
    return ClockParts{static_cast<uint32_t>(seconds), static_cast<uint16_t>(subseconds)};
}

std::optional<std::string> RumaInstrumentTime::sclkString(double time) {
    const auto parts = clockParts(time);
    if (!parts) return std::nullopt;
    return fmt::format("1/{}:{:5}", parts->seconds, parts->subseconds);
}

} // namespace Shardmill

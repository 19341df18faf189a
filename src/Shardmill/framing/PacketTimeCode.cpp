/*
 * Formats an on-board clock reading as text and turns a real-number time back into whole seconds
 * and a sub-second count. splitOrThrow builds on split, so both refuse exactly the same times.
 */
#include "Shardmill/framing/PacketTimeCode.hpp"

#include <cmath>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

std::string PacketTimeCode::sclkString(uint32_t seconds, uint16_t subSeconds) {
    return fmt::format("1/{}:{}", seconds, subSeconds);
}

std::optional<ClockParts> PacketTimeCode::split(double time) {
    // Checked before the casts below, because converting a double that does not fit uint32_t is
    // undefined.
    if (!std::isfinite(time) || time < 0.0 || time >= 4294967296.0) return std::nullopt;
    const double seconds = std::floor(time);
    // The fraction is below 1, so the count stays at or below 65535.
    const double subSeconds = std::round((time - seconds) * subSecondsPerSecond);
    // A time of 12.5 gives 12 and 32768, as std::round takes 32767.5 away from zero.
    return ClockParts{static_cast<uint32_t>(seconds), static_cast<uint16_t>(subSeconds)};
}

ClockParts PacketTimeCode::splitOrThrow(double time) {
    if (auto parts = split(time)) return *parts;
    throw ShardmillError::unknownError(fmt::format("packet generation time {} is outside the instrument clock", time));
}

} // namespace Shardmill

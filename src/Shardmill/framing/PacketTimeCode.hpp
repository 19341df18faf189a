#pragma once
// The 6-byte time code with which Ruma and Tavo packets begin their CCSDS data
// field: 4 bytes of whole seconds and 2 bytes of sub-seconds, big-endian. The
// records keep the two numbers; their real-number generation time counts the
// sub-seconds in units of 1/65535 s, and every conversion of a real-number time
// back into the two fields uses the same unit, so a time written and read back
// keeps its sub-seconds.

#include <cstdint>
#include <optional>
#include <string>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/InstrumentTime.hpp"

namespace Shardmill {

struct PacketTimeCode {
    static constexpr double subSecondsPerSecond = 65535.0;

    // Data-field bytes 0 to 3 (seconds) and 4, 5 (sub-seconds), whatever the
    // secondary-header flag says; none when the data field is shorter than 6 bytes.
    // Inline, so that the optional is not returned through memory for every record made.
    static std::optional<ClockParts> read(const CCSDS& ccsds) {
        const auto data = ccsds.data();
        if (data.size() < 6) return std::nullopt;
        const uint32_t seconds =
            (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
        return ClockParts{seconds, static_cast<uint16_t>((data[4] << 8) | data[5])};
    }

    // seconds + subSeconds / 65535, in double precision.
    static double time(uint32_t seconds, uint16_t subSeconds) {
        return static_cast<double>(seconds) + static_cast<double>(subSeconds) / subSecondsPerSecond;
    }

    // "1/" + seconds + ":" + sub-seconds, both plain decimal.
    static std::string sclkString(uint32_t seconds, uint16_t subSeconds);

    // Whole seconds = floor(time); sub-seconds = the fraction × 65535, rounded
    // to the nearest count. None for a time that is negative, not finite or
    // 2^32 s or more.
    static std::optional<ClockParts> split(double time);

    // `split`, throwing `ShardmillError.unknownError` for a time it cannot split.
    static ClockParts splitOrThrow(double time);
};

} // namespace Shardmill

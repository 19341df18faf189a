#pragma once
// The dust analyser whose telemetry is read. Every packet, event, import
// set-up and project carries one; it selects the instrument's packet types,
// flight-software versions, housekeeping channels and definition folders.
// Stored as its integer raw value (0, 1, 2, 3, 1000).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/Enumeration.hpp"

namespace Shardmill {

enum class InstrumentType { tavo, qor, ruma, hek, unknown };

// "TAVO", "QOR", "RUMA", "HEK", "Unknown".
std::string_view description(InstrumentType instrument);

// The instrument named by its description; only "TAVO", "QOR", "RUMA" and "HEK".
std::optional<InstrumentType> instrumentType(std::string_view name);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::InstrumentType> {
    static constexpr std::array<EnumEntry<Shardmill::InstrumentType, int64_t>, 5> entries{{
        {Shardmill::InstrumentType::tavo, 0, "TAVO"},
        {Shardmill::InstrumentType::qor, 1, "QOR"},
        {Shardmill::InstrumentType::ruma, 2, "RUMA"},
        {Shardmill::InstrumentType::hek, 3, "HEK"},
        {Shardmill::InstrumentType::unknown, 1000, "Unknown"},
    }};
};

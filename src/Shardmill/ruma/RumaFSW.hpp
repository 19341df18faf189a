#pragma once
// The Ruma flight-software versions: there is only version 9 ("FSW version 9",
// XML definitions in "RUMA Packet XMLs/FSW 9"). Science metadata blocks name it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Shardmill/packet/InstrumentFSW.hpp"

namespace Shardmill {

enum class RumaFSW : int64_t { version9 = 9 };

namespace RumaFSWs {

// `version9` for 9; any other number throws `ShardmillError.unsupportedFSW`
// for `ruma` carrying the number in decimal.
RumaFSW fromVersion(uint16_t version);

} // namespace RumaFSWs

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaFSW> {
    static constexpr std::array<EnumEntry<Shardmill::RumaFSW, int64_t>, 1> entries{{
        {Shardmill::RumaFSW::version9, 9, "FSW version 9"},
    }};
};

template <>
struct Shardmill::InstrumentFSWTraits<Shardmill::RumaFSW> {
    static constexpr InstrumentType instrument = InstrumentType::ruma;
    static constexpr RumaFSW defaultVersion = RumaFSW::version9;
    static constexpr std::string_view xmlRootFolderName = "RUMA Packet XMLs";
    static std::optional<std::string_view> xmlFolderName(RumaFSW) { return "FSW 9"; }
};

#pragma once
// The flight-software versions of the Tavo instrument. The version that wrote
// a science packet decides the layout of its metadata block, whether its
// header fragment can be read, and which folder of XML packet definitions the
// decoder reads. Stored as its raw number (1 to 9). Version 7 is a known case
// but has no science layout: the two lookups refuse it and the lists of
// supported versions leave it out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/packet/InstrumentFSW.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class TavoFSW : int64_t {
    version1 = 1,
    version2 = 2,
    version3 = 3,
    version4 = 4,
    version5 = 5,
    version6 = 6,
    version7 = 7,
    version8 = 8,
    version9 = 9,
};

namespace TavoFSWs {

// The version of a raw number 1 to 9, version 7 included.
std::optional<TavoFSW> fromRaw(int64_t raw);
// The nine versions in order.
const std::vector<TavoFSW>& allCases();
// Every version but 7, in order.
const std::vector<TavoFSW>& supportedVersions();
// The display names of the supported versions, in order (no "FSW version 7").
const std::vector<std::string>& supportedDisplayNames();
// The version whose display name is exactly `text`; throws
// ShardmillError.unsupportedFSW for "FSW version 7" and for any other text.
TavoFSW fromFSWDescription(std::string_view text);
// The version of a metadata block's version number (0 means version 1);
// throws ShardmillError.unsupportedFSW for 7 and for 10 and above.
TavoFSW fromVersionNumber(uint16_t number);

} // namespace TavoFSWs

int64_t rawValue(TavoFSW version);
// "FSW version 1" ... "FSW version 9".
std::string_view fswDescription(TavoFSW version);
std::string_view description(TavoFSW version);
// The folder of the version's XML packet definitions: "FSW 6" for versions 1
// to 6, then "FSW 7", "FSW 8", "FSW 9".
std::string_view xmlFolderName(TavoFSW version);
// The version as the instrument reading every assembled Tavo event carries:
// a state named "FSW" whose text is the display name and whose raw value is
// the version number, raw name "tavoFSW".
InstrumentValue::InstrumentValue instrumentValue(TavoFSW version);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoFSW> {
    using T = Shardmill::TavoFSW;
    static constexpr std::array<EnumEntry<T, int64_t>, 9> entries{{
        {T::version1, 1, "FSW version 1"},
        {T::version2, 2, "FSW version 2"},
        {T::version3, 3, "FSW version 3"},
        {T::version4, 4, "FSW version 4"},
        {T::version5, 5, "FSW version 5"},
        {T::version6, 6, "FSW version 6"},
        {T::version7, 7, "FSW version 7"},
        {T::version8, 8, "FSW version 8"},
        {T::version9, 9, "FSW version 9"},
    }};
};

template <>
struct Shardmill::InstrumentFSWTraits<Shardmill::TavoFSW> {
    static constexpr InstrumentType instrument = InstrumentType::tavo;
    static constexpr TavoFSW defaultVersion = TavoFSW::version9;
    static constexpr std::string_view xmlRootFolderName = "TAVO Packet XMLs";
    static std::optional<std::string_view> xmlFolderName(TavoFSW version) { return Shardmill::xmlFolderName(version); }
};

// Version 7 is refused by the display-name lookup and left out of the list of
// display names, whichever way a caller reaches them.
template <>
Shardmill::TavoFSW Shardmill::FSW::fromFSWDescription<Shardmill::TavoFSW>(std::string_view text);
template <>
std::vector<std::string> Shardmill::FSW::allFSWDescriptions<Shardmill::TavoFSW>();

static_assert(Shardmill::InstrumentFSW<Shardmill::TavoFSW>);

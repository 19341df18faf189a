#pragma once
// The one entry point that builds an instrument's definition dictionaries for
// a flight-software version (or the newest, "FSW 9", definitions): commands,
// item types, state tables, converters and derived items. It checks the
// instrument first: Qor and Hek have no definitions (`unsupportedFeature`
// with the dictionary's name), an unknown instrument is `unknownInstrument`.
// Nothing is cached; every call reads the files again and the caller keeps
// the result.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderInfo.hpp"
#include "PacketDecoder/decoding/PacketItemConfig.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "Shardmill/packet/InstrumentFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"

namespace PacketDecoder::PacketStore {

inline constexpr std::string_view commandFeature = "Command Dictionary";
inline constexpr std::string_view contentFeature = "Content Dictionary";
inline constexpr std::string_view typesFeature = "Packet Item Types Dictionary";
inline constexpr std::string_view statesFeature = "Packet Item States Dictionary";
inline constexpr std::string_view converterFeature = "Packet Item Converter Dictionary";
inline constexpr std::string_view configFeature = "Packet Item Config Dictionary";

// Throws for instruments without definitions; passes Tavo and Ruma.
void checkInstrument(Shardmill::InstrumentType instrument, std::string_view feature);

// The definition directory of a version (the folder named by the version).
template <Shardmill::InstrumentFSW Version>
std::filesystem::path directory(Shardmill::InstrumentType instrument, Version fsw) {
    const auto folder = Shardmill::FSW::xmlFolderName(fsw);
    if (!folder)
        throw PacketDecoderError(PacketDecoderError::Case::unsupportedFeature, instrument, "XML definitions");
    return PacketDecoderInfo::xmlDirectory(instrument, *folder);
}

// The file lists the store hands to the set loaders.
std::vector<std::string> stateFiles(Shardmill::InstrumentType instrument);
std::vector<std::string> converterFiles(Shardmill::InstrumentType instrument);
std::vector<std::string> configFiles();

// Dictionaries from a definition directory the caller has looked up.
CommandDictionary commandDictionary(Shardmill::InstrumentType instrument, const std::filesystem::path& assets,
                                    std::stop_token stop = {});
PacketItemTypes typesDictionary(Shardmill::InstrumentType instrument, const std::filesystem::path& assets);
PacketItemStates statesDictionary(Shardmill::InstrumentType instrument, const std::filesystem::path& assets);
PacketItemConverters converterDictionary(Shardmill::InstrumentType instrument, const std::filesystem::path& assets);
PacketItemConfigs configDictionary(Shardmill::InstrumentType instrument, const std::filesystem::path& assets);

// The content dictionary of a version: Tavo needs a Tavo version ("Wrong
// InstrumentFSW for TAVO instruments"), Ruma a Ruma one (read from the "FSW 9"
// folder whatever the version). The given item types are used unchanged.
template <Shardmill::InstrumentFSW Version>
ContentDictionary contentDictionary(Shardmill::InstrumentType instrument, Version fsw,
                                    const std::optional<PacketItemTypes>& types = std::nullopt) {
    checkInstrument(instrument, contentFeature);
    if (instrument == Shardmill::InstrumentType::tavo) {
        if constexpr (std::is_same_v<Version, Shardmill::TavoFSW>) return tavoContentDictionary(fsw, std::nullopt, types);
        throw PacketDecoderError(PacketDecoderError::Case::unknownError, std::nullopt,
                                 "Wrong InstrumentFSW for TAVO instruments");
    }
    if constexpr (std::is_same_v<Version, Shardmill::RumaFSW>) return rumaContentDictionary(std::nullopt, types);
    throw PacketDecoderError(PacketDecoderError::Case::unknownError, std::nullopt,
                             "Wrong InstrumentFSW for RUMA instruments");
}
// The newest definitions: Tavo version 9, Ruma "FSW 9".
ContentDictionary contentDictionary(Shardmill::InstrumentType instrument,
                                    const std::optional<PacketItemTypes>& types = std::nullopt);

// The instrument's newest definitions ("FSW 9").
PacketItemTypes typesDictionary(Shardmill::InstrumentType instrument);
PacketItemStates statesDictionary(Shardmill::InstrumentType instrument);
PacketItemConverters converterDictionary(Shardmill::InstrumentType instrument);
PacketItemConfigs configDictionary(Shardmill::InstrumentType instrument);

// The dictionaries of a flight-software version. The command dictionary uses
// the given directory when there is one.
template <Shardmill::InstrumentFSW Version>
CommandDictionary commandDictionary(Shardmill::InstrumentType instrument, Version fsw,
                                    const DefinitionDirectory& assets = std::nullopt, std::stop_token stop = {}) {
    checkInstrument(instrument, commandFeature);
    return commandDictionary(instrument, assets ? *assets : directory(instrument, fsw), stop);
}

template <Shardmill::InstrumentFSW Version>
PacketItemTypes typesDictionary(Shardmill::InstrumentType instrument, Version fsw) {
    checkInstrument(instrument, typesFeature);
    return typesDictionary(instrument, directory(instrument, fsw));
}

template <Shardmill::InstrumentFSW Version>
PacketItemStates statesDictionary(Shardmill::InstrumentType instrument, Version fsw) {
    checkInstrument(instrument, statesFeature);
    return statesDictionary(instrument, directory(instrument, fsw));
}

template <Shardmill::InstrumentFSW Version>
PacketItemConverters converterDictionary(Shardmill::InstrumentType instrument, Version fsw) {
    checkInstrument(instrument, converterFeature);
    return converterDictionary(instrument, directory(instrument, fsw));
}

template <Shardmill::InstrumentFSW Version>
PacketItemConfigs configDictionary(Shardmill::InstrumentType instrument, Version fsw) {
    checkInstrument(instrument, configFeature);
    return configDictionary(instrument, directory(instrument, fsw));
}

} // namespace PacketDecoder::PacketStore

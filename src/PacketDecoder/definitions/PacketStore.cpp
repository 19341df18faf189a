/*
 * Builds an instrument's definition dictionaries: a gate rejects instruments that have none, then
 * the matching reader does the work. The overloads without a directory look one up through
 * PacketDecoderInfo and forward to the overloads that take it, so the reading itself has one path.
 * After the gate the code picks Ruma or else falls to Tavo, which holds only because the gate ran
 * first.
 */
#include "PacketDecoder/definitions/PacketStore.hpp"

namespace PacketDecoder::PacketStore {

using Shardmill::InstrumentType;

// Returning normally is the pass signal. The feature text goes into the error for qor and hek
// only; an unknown instrument is reported without it.
void checkInstrument(InstrumentType instrument, std::string_view feature) {
    switch (instrument) {
    case InstrumentType::tavo:
    case InstrumentType::ruma: return;
    case InstrumentType::qor:
    case InstrumentType::hek:
        throw PacketDecoderError(PacketDecoderError::Case::unsupportedFeature, instrument, std::string(feature));
    case InstrumentType::unknown: throw PacketDecoderError(PacketDecoderError::Case::unknownInstrument);
    }
    // Reached by a value that no case above names, such as one cast from a raw number; it is
    // treated like unknown.
    throw PacketDecoderError(PacketDecoderError::Case::unknownInstrument);
}

std::vector<std::string> stateFiles(InstrumentType instrument) {
    // The instrument is not checked here: qor, hek or unknown would get the Tavo list, so call
    // checkInstrument first. The same holds for converterFiles.
    if (instrument == InstrumentType::ruma) return {"states", "ruma_dicts", "ruma_dicts_logs"};
    return {"states", "tavo_dicts", "tavo_dicts_logs"};
}

std::vector<std::string> converterFiles(InstrumentType instrument) {
    if (instrument == InstrumentType::ruma) return {"ana_conv"};
    return {"tavo_conv"};
}

std::vector<std::string> configFiles() { return {"HK_config"}; }

CommandDictionary commandDictionary(InstrumentType instrument, const std::filesystem::path& assets,
                                    std::stop_token stop) {
    checkInstrument(instrument, commandFeature);
    if (instrument == InstrumentType::ruma) return RumaCommand::extractCommands("ruma_cmd", assets, stop);
    return TavoCommand::extractCommands("tavo_cmd", assets, stop);
}

PacketItemTypes typesDictionary(InstrumentType instrument, const std::filesystem::path& assets) {
    checkInstrument(instrument, typesFeature);
    return PacketItemTypeReader::extractTypes(instrument, assets);
}

PacketItemStates statesDictionary(InstrumentType instrument, const std::filesystem::path& assets) {
    checkInstrument(instrument, statesFeature);
    return PacketItemState::extractStates(stateFiles(instrument), assets);
}

PacketItemConverters converterDictionary(InstrumentType instrument, const std::filesystem::path& assets) {
    checkInstrument(instrument, converterFeature);
    return PacketItemConverter::extractConverters(converterFiles(instrument), assets);
}

PacketItemConfigs configDictionary(InstrumentType instrument, const std::filesystem::path& assets) {
    checkInstrument(instrument, configFeature);
    return PacketItemConfig::extractConfigs(configFiles(), assets);
}

ContentDictionary contentDictionary(InstrumentType instrument, const std::optional<PacketItemTypes>& types) {
    checkInstrument(instrument, contentFeature);
    if (instrument == InstrumentType::tavo) return tavoContentDictionary(Shardmill::TavoFSW::version9, std::nullopt, types);
    return rumaContentDictionary(std::nullopt, types);
}

PacketItemTypes typesDictionary(InstrumentType instrument) {
    // Checked before the directory lookup, so an unsupported instrument fails with this feature's
    // name whatever the lookup would do with it. The overload called next repeats the check, which
    // changes nothing for an instrument that passed.
    checkInstrument(instrument, typesFeature);
    return typesDictionary(instrument, PacketDecoderInfo::xmlDirectory(instrument));
}

PacketItemStates statesDictionary(InstrumentType instrument) {
    checkInstrument(instrument, statesFeature);
    return statesDictionary(instrument, PacketDecoderInfo::xmlDirectory(instrument));
}

PacketItemConverters converterDictionary(InstrumentType instrument) {
    checkInstrument(instrument, converterFeature);
    return converterDictionary(instrument, PacketDecoderInfo::xmlDirectory(instrument));
}

PacketItemConfigs configDictionary(InstrumentType instrument) {
    checkInstrument(instrument, configFeature);
    return configDictionary(instrument, PacketDecoderInfo::xmlDirectory(instrument));
}

} // namespace PacketDecoder::PacketStore

/*
 * Collects derived item definitions into a map from their fact1 text to name and scale, one
 * document at a time, with loadDefinitionSet applying the reader to a list of files.
 */
#include "PacketDecoder/decoding/PacketItemConfig.hpp"

namespace PacketDecoder {

PacketItemConfigs PacketItemConfig::readConfigs(const DefinitionDocument& document) {
    PacketItemConfigs configs;
    for (const auto& derived : document.definitions("itemDerived")) {
        const auto name = attribute(derived, "name");
        if (!name) continue;
        const auto key = attribute(derived, "fact1");
        if (!key) continue;
        // Within a document the last element with a given fact1 wins; those lacking a name or
        // fact1 were skipped above.
        configs.insert_or_assign(*key, PacketItemConfig{*key, *name, 1.0});
    }
    return configs;
}

PacketItemConfigs PacketItemConfig::extractConfigs(const std::vector<std::string>& files,
                                                   const DefinitionDirectory& assets) {
    return loadDefinitionSet<PacketItemConfig>(files, assets, "PacketItemConfig.getXML(with:assets:)", __LINE__,
                                               "Failed to extract item config: ", &PacketItemConfig::readConfigs);
}

} // namespace PacketDecoder

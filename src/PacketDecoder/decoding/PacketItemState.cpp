/*
 * Builds state tables, which map integer raw values to texts, from dictionary elements and their
 * pair children. Elements without a name are skipped, as are pairs lacking a text or a readable
 * key.
 */
#include "PacketDecoder/decoding/PacketItemState.hpp"

namespace PacketDecoder {

PacketItemStates PacketItemState::readStates(const DefinitionDocument& document) {
    PacketItemStates states;
    for (const auto& dictionary : document.definitions("dictionary")) {
        const auto name = attribute(dictionary, "name");
        if (!name) continue;
        PacketItemState table{*name, {}};
        for (const auto& pair : children(dictionary, "pair")) {
            const auto text = attribute(pair, "str");
            if (!text) continue;
            const auto key = parseInteger(attribute(pair, "key"));
            if (!key) continue;
            // A repeated key keeps its last text.
            table.pairs.insert_or_assign(*key, *text);
        }
        // Stored even when no pair was usable, so an empty table can replace an earlier one of the
        // same name.
        states.insert_or_assign(*name, std::move(table));
    }
    return states;
}

PacketItemStates PacketItemState::extractStates(const std::vector<std::string>& files,
                                                const DefinitionDirectory& assets) {
    return loadDefinitionSet<PacketItemState>(files, assets, "PacketItemState.getXML(with:assets:)", __LINE__,
                                              "Failed to extract item state: ", &PacketItemState::readStates);
}

} // namespace PacketDecoder

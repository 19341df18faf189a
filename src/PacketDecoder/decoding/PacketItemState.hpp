#pragma once
// A state table: raw values of coded items (modes, switch positions, status)
// and their state texts. Read from `dictionary` definitions with `pair`
// children; the item types name their table in `states`.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/RevisedContainer.hpp"
#include "PacketDecoder/definitions/DefinitionDocument.hpp"

namespace PacketDecoder {

struct PacketItemState;
// By name.
using PacketItemStates = RevisedContainer<std::map<std::string, PacketItemState>>;

struct PacketItemState {
    std::string name;
    std::map<int64_t, std::string> pairs;

    friend bool operator==(const PacketItemState&, const PacketItemState&) = default;

    // The tables of the listed files, merged in list order (a later table
    // replaces the whole table of the same name). An unreadable file throws
    // `extractionError` "Failed to extract item state: ...".
    static PacketItemStates extractStates(const std::vector<std::string>& files,
                                                                const DefinitionDirectory& assets);
    // The `dictionary` elements of one document.
    static PacketItemStates readStates(const DefinitionDocument& document);
};


} // namespace PacketDecoder

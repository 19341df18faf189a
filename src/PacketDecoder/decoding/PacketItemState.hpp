#pragma once
// A state table: raw values of coded items (modes, switch positions, status)
// and their state texts. Read from `dictionary` definitions with `pair`
// children; the item types name their table in `states`.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"

namespace PacketDecoder {

struct PacketItemState {
    std::string name;
    std::map<int64_t, std::string> pairs;

    friend bool operator==(const PacketItemState&, const PacketItemState&) = default;

    // The tables of the listed files, merged in list order (a later table
    // replaces the whole table of the same name). An unreadable file throws
    // `extractionError` "Failed to extract item state: ...".
    static std::map<std::string, PacketItemState> extractStates(const std::vector<std::string>& files,
                                                                const DefinitionDirectory& assets);
    // The `dictionary` elements of one document.
    static std::map<std::string, PacketItemState> readStates(const DefinitionDocument& document);
};

using PacketItemStates = std::map<std::string, PacketItemState>;

} // namespace PacketDecoder

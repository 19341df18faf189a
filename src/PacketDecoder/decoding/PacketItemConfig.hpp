#pragma once
// A derived housekeeping item from "HK_config": its key (the `fact1` text),
// its short name and its scale (always 1).

#include <map>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"

namespace PacketDecoder {

struct PacketItemConfig {
    std::string key;
    std::string shortName;
    double scale = 1.0;

    friend bool operator==(const PacketItemConfig&, const PacketItemConfig&) = default;

    // The derived items of the listed files, keyed by `fact1`, merged in list
    // order. An unreadable file throws `extractionError` "Failed to extract item config: ...".
    static std::map<std::string, PacketItemConfig> extractConfigs(const std::vector<std::string>& files,
                                                                  const DefinitionDirectory& assets);
    // The `itemDerived` elements of one document.
    static std::map<std::string, PacketItemConfig> readConfigs(const DefinitionDocument& document);
};

using PacketItemConfigs = std::map<std::string, PacketItemConfig>;

} // namespace PacketDecoder

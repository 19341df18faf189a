#pragma once
// An instrument's content dictionary: the ordered item list of every packet
// type's frame, keyed by the packet type's identifier (its short name, so the
// Ruma and Tavo event logs share the key "Event Log"). Built for all packet
// types of a family at once, one parallel task per type; types without a
// frame hold an empty list.

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "PacketDecoder/definitions/RumaXML.hpp"
#include "PacketDecoder/definitions/TavoXML.hpp"
#include "Shardmill/packet/PacketTypeIdentifier.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace PacketDecoder {

struct ContentDictionary {
    std::map<Shardmill::PacketTypeIdentifier, PacketItems> entries;

    // The list of a packet type (looked up by its short name), if present.
    template <typename PacketTypeEnum>
    const PacketItems* find(PacketTypeEnum type) const {
        return find(Shardmill::shortName(type));
    }
    const PacketItems* find(std::string_view shortName) const {
        const auto found = entries.find({std::string(shortName)});
        return found == entries.end() ? nullptr : &found->second;
    }
    // Inserts or replaces the type's list; no list removes the entry.
    template <typename PacketTypeEnum>
    void assign(PacketTypeEnum type, std::optional<PacketItems> items) {
        Shardmill::PacketTypeIdentifier key{std::string(Shardmill::shortName(type))};
        if (items) entries.insert_or_assign(std::move(key), std::move(*items));
        else entries.erase(key);
    }

    friend bool operator==(const ContentDictionary&, const ContentDictionary&) = default;
};

// The definition file and frame of a Ruma packet type; none for `undefined`
// and `sciData`, which have no frame.
std::optional<std::pair<RumaXML, RumaXMLEntryPoint>> frameBinding(Shardmill::RumaPacketType type);

// The items of one Ruma packet type's frame (empty without a frame).
PacketItems packetItems(Shardmill::RumaPacketType type, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop = {});

// The Ruma content dictionary from the directory (default: the newest, "FSW 9",
// definitions) with the given item types (default: read from the directory).
// Any failure fails the whole dictionary.
ContentDictionary rumaContentDictionary(const DefinitionDirectory& assets = std::nullopt,
                                        const std::optional<PacketItemTypes>& types = std::nullopt);

// The definition file and frame of a Tavo packet type for a flight-software
// version; none for `undefined`, `sciData`, and `sciCatalog` before version 6.
// The catalog header's frame named for FSW 8 serves versions 6 and 7.
std::optional<std::pair<TavoXML, TavoXMLEntryPoint>> frameBinding(Shardmill::TavoPacketType type,
                                                                  Shardmill::TavoFSW fsw);

PacketItems packetItems(Shardmill::TavoPacketType type, Shardmill::TavoFSW fsw, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop = {});

// The Tavo content dictionary of a version, from the directory (default: the
// version's definitions) with the given item types (default: read from it).
ContentDictionary tavoContentDictionary(Shardmill::TavoFSW fsw, const DefinitionDirectory& assets = std::nullopt,
                                        const std::optional<PacketItemTypes>& types = std::nullopt);

} // namespace PacketDecoder

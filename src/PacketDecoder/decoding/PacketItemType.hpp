#pragma once
// The data type of a packet item: its size in bits and at most one of the name
// of a state table (raw value to state text) or of a converter (raw value to
// engineering value). Read from `typeDN`, `typeState` and `typeEU` definitions.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "PacketDecoder/decoding/RevisedContainer.hpp"
#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "Shardmill/base/InstrumentType.hpp"

namespace PacketDecoder {

struct PacketItemType {
    std::string name;
    int64_t size = 0;
    std::optional<std::string> states;
    std::optional<std::string> conversion;

    friend bool operator==(const PacketItemType&, const PacketItemType&) = default;
};

using PacketItemTypes = RevisedContainer<std::map<std::string, PacketItemType>>;

namespace PacketItemTypeReader {

// The instrument's type dictionary from its four files, in this order: the
// types file (`typeDN`), the converter file (`typeEU`), "states" (`typeState`)
// and "default_types" (`typeDN`), a later record replacing an earlier one of
// the same name. Without the types file the dictionary is empty. A missing
// "states" or "default_types" leaves out only that file's types (and is
// logged). An unreadable file throws `extractionError`.
PacketItemTypes extractTypes(Shardmill::InstrumentType instrument, const DefinitionDirectory& assets);

// Reads the `typeDN` or `typeState` elements of a document into the dictionary.
void readTypes(const DefinitionDocument& document, const char* element, PacketItemTypes& types);
// Reads the `typeEU` elements of a document into the dictionary.
void readEUTypes(const DefinitionDocument& document, PacketItemTypes& types);

} // namespace PacketItemTypeReader

} // namespace PacketDecoder

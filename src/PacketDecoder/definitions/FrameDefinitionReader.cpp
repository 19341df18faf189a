/*
 * Walks a frame definition depth first and flattens it, with the frames it includes, into one item
 * list. One running bit position and one output list are passed by reference through the whole
 * recursion, so an included frame's items land exactly where the reference stands and the items
 * after it continue from there. The stack of open frame names is shared by the nested calls and
 * stops endless recursion. The document and the type table are held by reference and must outlive
 * the reader.
 */
#include "PacketDecoder/definitions/FrameDefinitionReader.hpp"

#include <algorithm>

#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder {

namespace {

PacketDecoderError xmlError(std::string text) {
    return PacketDecoderError(PacketDecoderError::Case::packetXMLError, std::nullopt, std::move(text));
}

// Gives none for several matches as well as for no match, so a repeated alias, description or
// units element is ignored rather than resolved to the first.
std::optional<pugi::xml_node> single(const pugi::xml_node& element, const char* name) {
    auto found = children(element, name);
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

} // namespace

FrameDefinitionReader::FrameDefinitionReader(Shardmill::InstrumentType instrument, const DefinitionDocument& document,
                                             const PacketItemTypes& types, std::stop_token stop)
    : instrument_(instrument), document_(document), types_(types), stop_(std::move(stop)) {}

void FrameDefinitionReader::readFrameDef(const std::string& frameName, int64_t& bitPosition, PacketItems& items) {
    pugi::xml_node frame;
    const auto root = document_.document().document_element();
    if (std::string_view(root.name()) == "hydraDef")
        frame = root.find_child_by_attribute("frameDef", "name", frameName.c_str());
    if (!frame) throw xmlError("XML Indexing error - no frame definition named " + frameName);
    // Only frames still open are on the path. If A includes B and B includes A, the path is A, B
    // and the second A throws; A including B twice in a row is fine, since B is popped after each
    // reading.
    if (std::find(path_.begin(), path_.end(), frameName) != path_.end())
        throw xmlError("Frame " + frameName + " includes itself");
    path_.push_back(frameName);

    for (const auto& field : children(frame, "field")) {
        for (const auto& element : field.children()) {
            if (element.type() != pugi::node_element) continue;
            if (stop_.stop_requested()) throw PacketDecoderError(PacketDecoderError::Case::cancellationError);
            const std::string_view name = element.name();
            if (name == "itemDef") {
                readItemDef(element, bitPosition, items);
            } else if (name == "item" || name == "frameCopy") {
                if (const auto referenced = attribute(element, "name")) readFrameDef(*referenced, bitPosition, items);
            }
        }
    }
    path_.pop_back();
}

void FrameDefinitionReader::readItemDef(const pugi::xml_node& element, int64_t& bitPosition, PacketItems& items) {
    const auto name = attribute(element, "name");
    if (!name) return;
    const bool isTavo = instrument_ == Shardmill::InstrumentType::tavo;
    const char* syncMarker = isTavo ? "TAVO_SYNC" : "RUMA_SYNC";
    const char* crcMarker = isTavo ? "TAVO_CRC" : "RUMA_CRC";
    // Returning here leaves the bit position unchanged, so a marker item takes no room in the
    // list. It also comes before the type lookup, so a marker's type need not be known.
    if (name->find(syncMarker) != std::string::npos || name->find(crcMarker) != std::string::npos) return;
    const auto typeName = attribute(element, "type");
    if (!typeName) return;
    const auto type = types_.find(*typeName);
    if (type == types_.end()) throw xmlError("Undefined value type: " + *typeName);

    int64_t count = 1;
    // A missing, empty or non-decimal count means one element.
    if (const auto num = attribute(element, "num"); num && !num->empty())
        count = parseDecimal(*num).value_or(1);

    PacketItem item;
    item.instrument = instrument_;
    item.name = *name;
    item.type = *typeName;
    if (const auto alias = single(element, "alias")) {
        auto value = attribute(*alias, "value");
        if (value && !value->empty()) item.alias = std::move(value);
    }
    if (const auto description = single(element, "description")) item.itemDescription = attribute(*description, "text");
    if (const auto units = single(element, "units")) item.unit = std::string(units->child_value());
    item.bitPosition = bitPosition;
    item.size = type->second.size;
    item.numberOfElements = count;

    int64_t advance = 0, next = 0;
    // Four elements of size 16 at position 32 advance by 64, so the next item starts at 96. The
    // overflow check comes before the append, so an item whose end cannot be represented is never
    // added.
    if (__builtin_mul_overflow(item.size, count, &advance) || __builtin_add_overflow(bitPosition, advance, &next))
        throw xmlError("Item " + *name + " lies beyond the range of bit positions");
    items.push_back(std::move(item));
    bitPosition = next;
}

} // namespace PacketDecoder

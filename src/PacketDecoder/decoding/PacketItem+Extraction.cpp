/*
 * Decodes a single item on its own by compiling it for that one call, and builds the placeholder
 * element that stands in for a value when an item cannot be decoded.
 */
#include "PacketDecoder/decoding/PacketItem.hpp"

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"

namespace PacketDecoder {

PacketDataElement PacketItem::errorElement(const std::string& message) const {
    PacketDataElement element;
    element.instrument = instrument;
    element.name = name;
    // The -1 here and in bitPosition is a placeholder rather than decoded data; the state text
    // marks the element as an error.
    element.rawValue = -1;
    element.state = "Error";
    element.descript = message;
    element.bitPosition = -1;
    return element;
}

PacketDataElement PacketItem::error(const std::string& message) const {
    PacketDecoderLogger::logger()->error("PacketItem: {}", message);
    return errorElement(message);
}

PacketDataElement PacketItem::extract(std::span<const uint8_t> data, const PacketItemTypes& types,
                                      const PacketItemStates& states, const PacketItemConverters& converters) const {
    return CompiledItem::compile(*this, types, states, converters).ownElement(data);
}

} // namespace PacketDecoder

/*
 * Cuts one item out of a packet's bytes and returns it as a PacketDataElement. The item's type is
 * looked up first, then the whole item is checked against the data length, and only then are bits
 * read, highest bit first. A single value gets a state text, a converted value or an ADC channel,
 * whichever lookup succeeds first; an array gets only its raw numbers. An unknown type or a bad
 * position comes back as an error element, but a byte range the raw reader cannot take throws, so
 * callers must handle both.
 */
#include "PacketDecoder/PacketItem.hpp"

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"
#include "Shardmill/packet/InstrumentType.hpp"

namespace PacketDecoder {

// The -1 raw value cannot be confused with a reading, because extract() reads unsigned values of
// at most 40 bits.
PacketDataElement PacketItem::error(const std::string& message) const {
    PacketDecoderLogger::logger()->error("PacketItem: {}", message);
    PacketDataElement element;
    element.instrument = instrument;
    element.name = name;
    element.rawValue = -1;
    element.state = "Error";
    element.descript = message;
    element.bitPosition = -1;
    return element;
}

PacketDataElement PacketItem::extract(std::span<const uint8_t> data, const PacketItemTypes& types,
                                      const PacketItemStates& states, const PacketItemConverters& converters) const {
    const auto type = types.find(this->type);
    if (type == types.end()) return error("Undefined type " + this->type);

    // Items that break the layout rules (negative position, count or width,
    // positions beyond 64 bits) are refused as lying outside the data. An item
    // without width is read like any other and fails in the raw-value reader
    // when its last byte comes before its first.
    int64_t span = 0, endBit = 0;
    const bool malformed = bitPosition < 0 || numberOfElements < 0 || size < 0 ||
                           __builtin_mul_overflow(numberOfElements, size, &span) ||
                           __builtin_add_overflow(bitPosition, span, &endBit);
    const int64_t firstByte = bitPosition / 8;
    // endBit is one past the item, hence the minus one: 16 bits from bit 8 give endBit 24 and last
    // byte 2, not 3.
    const int64_t lastByte = malformed ? firstByte : (endBit - 1) / 8;
    if (malformed || lastByte >= int64_t(data.size()))
        return error("item " + name + " (" + std::to_string(firstByte) + "..." + std::to_string(lastByte) +
                     ") is out of bound " + std::to_string(data.size()));

    // Reads `size` bits whose last bit lies at `lastBitOffset` of byte `last`.
    const auto readRaw = [&](int64_t first, int64_t last, int64_t lastBitOffset) -> int64_t {
        const int64_t byteSpan = last - first;
        // Five bytes make room for 32 bits that start inside a byte, such as bits 4 to 35 in bytes
        // 0 to 4.
        if (byteSpan < 0 || byteSpan > 4)
            throw PacketDecoderError(PacketDecoderError::Case::wrongDataType, Shardmill::InstrumentType::unknown,
                                     "Failed to extract item " + name + ", (" + std::to_string(first) + "..." +
                                         std::to_string(last) + ") > 3");
        uint64_t value = 0;
        for (int64_t i = first; i <= last; ++i) value = value << 8 | data[size_t(i)];
        // For 10 bits from bit 12, bytes 1 and 2 are joined and the last bit has offset 5, so two
        // trailing bits are shifted out; the mask then removes the four bits before the item.
        if (lastBitOffset < 7) value >>= (7 - lastBitOffset);
        if (size < 64) value &= (uint64_t(1) << size) - 1;
        return int64_t(value);
    };

    PacketDataElement element;
    element.instrument = instrument;
    element.name = alias.value_or(name);
    element.type = this->type;
    element.descript = itemDescription;
    element.size = type->second.size;

    if (numberOfElements == 1) {
        const int64_t lastBit = bitPosition + size - 1;
        const int64_t elementLastByte = lastBit / 8;
        element.rawValue = readRaw(firstByte, elementLastByte, lastBit - 8 * elementLastByte);
        element.bitPosition = bitPosition;
        if (const auto& tableName = type->second.states) {
            const auto table = states.find(*tableName);
            if (table != states.end()) {
                // A raw value without an entry here is no error; it goes on to the converter and
                // then to the ADC lookup.
                const auto pair = table->second.pairs.find(element.rawValue);
                if (pair != table->second.pairs.end()) {
                    element.state = pair->second;
                    return element;
                }
            }
        }
        if (const auto& converterName = type->second.conversion) {
            const auto converter = converters.find(*converterName);
            if (converter != converters.end()) {
                element.physicalValue = converter->second.convert(element.rawValue);
                element.unit = packetItemUnit(unit);
                return element;
            }
        }
        // The lookup uses element.name, so an alias takes the place of the item's own name.
        if (auto channel = Shardmill::adcChannelNamed(instrument, element.name)) {
            element.physicalValue = channel->value(element.rawValue);
            element.adcChannel = std::move(channel);
        }
        return element;
    }

    element.array.reserve(size_t(numberOfElements));
    for (int64_t i = 0; i < numberOfElements; ++i) {
        // Elements are packed without padding: with 12 bits each from bit 8, the second covers
        // bits 20 to 31.
        const int64_t start = bitPosition + i * size;
        const int64_t lastBit = start + size - 1;
        const int64_t last = lastBit / 8;
        element.array.push_back(std::to_string(readRaw(start / 8, last, lastBit - 8 * last)));
    }
    element.rawValue = 0;
    // An array reports the first bit after it, while a single value reports its own first bit.
    element.bitPosition = endBit;
    return element;
}

} // namespace PacketDecoder

#include "PacketDecoder/decoding/FrameDecoder.hpp"

#include <algorithm>
#include <cstring>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

namespace {

std::string outOfBoundMessage(const PacketItem& item, int64_t firstByte, int64_t lastByte, size_t size) {
    return "item " + item.name + " (" + std::to_string(firstByte) + "..." + std::to_string(lastByte) +
           ") is out of bound " + std::to_string(size);
}

} // namespace

CompiledItem CompiledItem::compile(const PacketItem& item, const PacketItemTypes& types,
                                   const PacketItemStates& states, const PacketItemConverters& converters) {
    CompiledItem compiled;
    compiled.item = &item;
    const auto type = types.find(item.type);
    if (type == types.end()) return compiled;
    compiled.type = &type->second;

    // Items that break the layout rules (negative position, count or width,
    // positions beyond 64 bits) are refused as lying outside the data. An item
    // without width is read like any other and fails in the raw-value reader
    // when its last byte comes before its first.
    int64_t span = 0;
    compiled.malformed = item.bitPosition < 0 || item.numberOfElements < 0 || item.size < 0 ||
                         __builtin_mul_overflow(item.numberOfElements, item.size, &span) ||
                         __builtin_add_overflow(item.bitPosition, span, &compiled.endBit);
    compiled.firstByte = item.bitPosition / 8;
    compiled.lastByte = compiled.malformed ? compiled.firstByte : (compiled.endBit - 1) / 8;
    if (compiled.malformed || item.numberOfElements != 1) return compiled;

    const int64_t lastBit = item.bitPosition + item.size - 1;
    compiled.elementLastByte = lastBit / 8;
    compiled.lastBitOffset = lastBit - 8 * compiled.elementLastByte;
    const int64_t byteSpan = compiled.elementLastByte - compiled.firstByte;
    compiled.unreadable = byteSpan < 0 || byteSpan > 4;
    if (!compiled.unreadable) {
        compiled.shift = int(64 - 8 * (byteSpan + 1)) + (compiled.lastBitOffset < 7 ? int(7 - compiled.lastBitOffset) : 0);
        compiled.mask = item.size < 64 ? (uint64_t(1) << item.size) - 1 : ~uint64_t(0);
        // An item without width before the first byte's last bit reads as 0.
        if (compiled.shift > 63) compiled.shift = 63, compiled.mask = 0;
    }

    if (const auto& tableName = type->second.states) {
        const auto table = states.find(*tableName);
        if (table != states.end()) compiled.states = &table->second;
    }
    if (const auto& converterName = type->second.conversion) {
        const auto converter = converters.find(*converterName);
        if (converter != converters.end()) compiled.converter = &converter->second;
    }
    compiled.unit = packetItemUnit(item.unit);
    compiled.adcChannel = Shardmill::adcChannelNamed(item.instrument, item.alias.value_or(item.name));
    compiled.fast = !compiled.unreadable;
    compiled.plain = !compiled.states && !compiled.converter && !compiled.adcChannel;
    return compiled;
}

int64_t CompiledItem::readRaw(std::span<const uint8_t> data, int64_t first, int64_t last, int64_t offset) const {
    const int64_t byteSpan = last - first;
    if (byteSpan < 0 || byteSpan > 4)
        throw PacketDecoderError(PacketDecoderError::Case::wrongDataType, Shardmill::InstrumentType::unknown,
                                 "Failed to extract item " + item->name + ", (" + std::to_string(first) + "..." +
                                     std::to_string(last) + ") > 3");
    uint64_t value = 0;
    for (int64_t i = first; i <= last; ++i) value = value << 8 | data[size_t(i)];
    if (offset < 7) value >>= (7 - offset);
    if (item->size < 64) value &= (uint64_t(1) << item->size) - 1;
    return int64_t(value);
}

DecodedItem CompiledItem::decodeValue(int64_t raw) const {
    DecodedItem decoded{this, raw, 0, nullptr, DecodedItem::Kind::raw};
    if (states) {
        const auto pair = states->pairs.find(raw);
        if (pair != states->pairs.end()) {
            decoded.state = &pair->second;
            decoded.kind = DecodedItem::Kind::state;
            return decoded;
        }
    }
    if (converter) {
        decoded.physicalValue = converter->convert(raw);
        decoded.kind = DecodedItem::Kind::converted;
    } else if (adcChannel) {
        decoded.physicalValue = adcChannel->value(raw);
        decoded.kind = DecodedItem::Kind::adcChannel;
    }
    return decoded;
}

DecodedItem CompiledItem::decodeSlowly(std::span<const uint8_t> data) const {
    if (!type) {
        PacketDecoderLogger::logger()->error("PacketItem: {}", "Undefined type " + item->type);
        return {this, -1, 0, nullptr, DecodedItem::Kind::undefinedType};
    }
    if (malformed || lastByte >= int64_t(data.size())) {
        PacketDecoderLogger::logger()->error("PacketItem: {}", outOfBoundMessage(*item, firstByte, lastByte, data.size()));
        return {this, -1, 0, nullptr, DecodedItem::Kind::outOfBound};
    }
    if (item->numberOfElements != 1) {
        // The elements are read when the element is made; a bad one fails now.
        for (int64_t i = 0; i < item->numberOfElements; ++i) {
            const int64_t start = item->bitPosition + i * item->size;
            const int64_t lastBit = start + item->size - 1;
            const int64_t last = lastBit / 8;
            readRaw(data, start / 8, last, lastBit - 8 * last);
        }
        return {this, 0, 0, nullptr, DecodedItem::Kind::array};
    }
    return decodeValue(readRaw(data, firstByte, elementLastByte, lastBitOffset));  // throws when unreadable
}

DecodedItem CompiledItem::decode(std::span<const uint8_t> data) const {
    DecodedItem decoded;
    decode(data, decoded);
    return decoded;
}

PacketDataElement CompiledItem::fixedPart() const {
    PacketDataElement element;
    element.instrument = item->instrument;
    element.name = item->alias.value_or(item->name);
    if (!type) return element;
    element.type = item->type;
    element.descript = item->itemDescription;
    element.size = type->size;
    element.bitPosition = item->bitPosition;
    return element;
}

PacketDataElement CompiledItem::element(const DecodedItem& decoded, std::span<const uint8_t> data) const {
    switch (decoded.kind) {
    case DecodedItem::Kind::undefinedType: return item->errorElement("Undefined type " + item->type);
    case DecodedItem::Kind::outOfBound:
        return item->errorElement(outOfBoundMessage(*item, firstByte, lastByte, data.size()));
    default: break;
    }
    PacketDataElement element = fixedPart();
    fill(element, decoded, data);
    return element;
}

PacketDataElement CompiledItem::element(const DecodedItem& decoded, std::span<const uint8_t> data,
                                        const PacketDataElement& fixed) const {
    if (decoded.isError()) [[unlikely]]
        return element(decoded, data);
    PacketDataElement element = fixed;
    fill(element, decoded, data);
    return element;
}

void CompiledItem::fill(PacketDataElement& element, const DecodedItem& decoded, std::span<const uint8_t> data) const {
    element.rawValue = decoded.rawValue;
    switch (decoded.kind) {
    case DecodedItem::Kind::state: element.state = *decoded.state; break;
    case DecodedItem::Kind::converted:
        element.physicalValue = decoded.physicalValue;
        element.unit = unit;
        break;
    case DecodedItem::Kind::adcChannel:
        element.physicalValue = decoded.physicalValue;
        element.adcChannel = adcChannel;
        break;
    case DecodedItem::Kind::array:
        element.array.reserve(size_t(item->numberOfElements));
        for (int64_t i = 0; i < item->numberOfElements; ++i) {
            const int64_t start = item->bitPosition + i * item->size;
            const int64_t lastBit = start + item->size - 1;
            const int64_t last = lastBit / 8;
            element.array.push_back(std::to_string(readRaw(data, start / 8, last, lastBit - 8 * last)));
        }
        element.rawValue = 0;
        element.bitPosition = endBit;
        break;
    default: break;
    }
}

FrameDecoder::FrameDecoder(PacketItems items, const PacketItemTypes& types, const PacketItemStates& states,
                           const PacketItemConverters& converters)
    : items_(std::move(items)) {
    // Copies of the definitions the items use, so that the frame stands alone.
    for (const auto& item : items_) {
        const auto type = types.find(item.type);
        if (type == types.end()) continue;
        types_.insert(*type);
        if (type->second.states)
            if (auto table = states.find(*type->second.states); table != states.end()) states_.insert(*table);
        if (type->second.conversion)
            if (auto converter = converters.find(*type->second.conversion); converter != converters.end())
                converters_.insert(*converter);
    }
    compiled_.reserve(items_.size());
    for (const auto& item : items_) compiled_.push_back(CompiledItem::compile(item, types_, states_, converters_));
    fixed_.reserve(compiled_.size());
    for (const auto& item : compiled_) fixed_.push_back(item.fixedPart());

    const auto isWord = [](const CompiledItem& item) {
        return item.fast && item.plain && item.shift == 48 && item.mask == 0xFFFF;
    };
    for (std::size_t i = 0; i < compiled_.size(); ++i) {
        const CompiledItem& item = compiled_[i];
        if (!runs_.empty() && runs_.back().words && isWord(item) &&
            item.firstByte == compiled_[i - 1].firstByte + 2) {
            ++runs_.back().count;
            continue;
        }
        runs_.push_back({i, 1, isWord(item)});
    }
}

void FrameDecoder::decode(std::span<const uint8_t> data, std::vector<DecodedItem>& decoded) const {
    if (data.empty()) {
        decoded.clear();
        return;
    }
    decoded.resize(compiled_.size());
    DecodedItem* out = decoded.data();
    for (const Run& run : runs_) {
        const CompiledItem* item = compiled_.data() + run.first;
        std::size_t direct = 0;
        if (run.words && item->firstByte + 8 <= int64_t(data.size()))
            direct = std::min(run.count, (data.size() - 8 - std::size_t(item->firstByte)) / 2 + 1);
        // What the single-load path reads, for each word whose eight bytes
        // from its first lie in the data: its two bytes, big-endian.
        for (std::size_t k = 0; k < direct; ++k, ++out) {
            const uint8_t* bytes = data.data() + item->firstByte + 2 * k;
            out->item = item + k;
            out->rawValue = int64_t(bytes[0]) << 8 | bytes[1];
            out->kind = DecodedItem::Kind::raw;
        }
        for (std::size_t k = direct; k < run.count; ++k) item[k].decode(data, *out++);
    }
}

std::vector<PacketDataElement> FrameDecoder::elements(std::span<const uint8_t> data) const {
    std::vector<PacketDataElement> elements;
    if (data.empty()) return elements;
    elements.reserve(compiled_.size());
    for (std::size_t i = 0; i < compiled_.size(); ++i) {
        const CompiledItem& item = compiled_[i];
        const DecodedItem decoded = item.decode(data);
        if (decoded.isError()) [[unlikely]] {
            elements.push_back(item.element(decoded, data));
            continue;
        }
        // Built in its place from the item's fixed part.
        item.fill(elements.emplace_back(fixed_[i]), decoded, data);
    }
    return elements;
}

} // namespace PacketDecoder

#pragma once
// A frame definition compiled for decoding. When it is built, every item's
// type, state table, converter and housekeeping ADC channel are resolved once,
// and the bytes, shift and mask of its bits worked out, so that decoding a
// packet looks nothing up by name and allocates nothing. Decoding fills a
// caller's reusable buffer of `DecodedItem`s, which refer to their compiled
// item (and through it to the definition's names, description and unit)
// instead of copying them; `element` turns one into the `PacketDataElement`
// that `DecoderPacket::decode` gives for the same item.
//
//   FrameDecoder frame(*dictionary.find(TavoPacketType::status), types, states, converters);
//   std::vector<DecodedItem> decoded;
//   for (const auto& packet : packets) frame.decode(packet.data(), decoded);

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

struct CompiledItem;

// One decoded item: its raw value and, by its kind, a state text of the item's
// table, an engineering value of its converter or of its ADC channel.
// `physicalValue` and `state` mean something only for the kinds that name
// them (a reused buffer may hold older values there).
struct DecodedItem {
    enum class Kind : uint8_t {
        raw,            // the raw value alone
        state,          // `state` is the text of the raw value in the item's table
        converted,      // `physicalValue` from the item's converter
        adcChannel,     // `physicalValue` from the item's ADC channel
        array,          // an array item (its values are read by `element`)
        undefinedType,  // an error element: the item's type is not defined
        outOfBound,     // an error element: the item lies beyond the data
    };
    const CompiledItem* item = nullptr;
    int64_t rawValue = 0;
    double physicalValue = 0;
    const std::string* state = nullptr;
    Kind kind = Kind::raw;

    bool isError() const { return kind == Kind::undefinedType || kind == Kind::outOfBound; }
};

// One item of a frame with everything its decoding needs, resolved against
// the dictionaries it was compiled with (which must outlive it).
struct CompiledItem {
    // What decoding reads for every item, together at the front.
    int64_t firstByte = 0;
    // A single element of at most five bytes read as the eight bytes from its
    // first: the value is (bytes >> shift) & mask.
    int shift = 0;
    uint64_t mask = 0;
    // `fast`: a defined, well-formed single element (read with one load when
    // eight bytes from its first lie in the data); `plain`: with neither a
    // state table, a converter nor an ADC channel.
    bool fast = false;
    bool plain = false;

    const PacketItem* item = nullptr;
    const PacketItemType* type = nullptr;            // none: the type is not defined
    const PacketItemState* states = nullptr;         // the state table the type names
    const PacketItemConverter* converter = nullptr;  // the converter the type names
    std::optional<Shardmill::InstrumentAdcChannel> adcChannel;  // the channel its element name stands for
    PacketItemUnit unit = PacketItemUnit::none;

    // The bytes the whole item spans; `malformed` items break the layout rules.
    bool malformed = false;
    int64_t lastByte = 0;
    int64_t endBit = 0;
    // A single element: its last byte and the offset of its last bit there;
    // `unreadable` when its bytes cannot be read as one value.
    int64_t elementLastByte = 0;
    int64_t lastBitOffset = 0;
    bool unreadable = false;

    static CompiledItem compile(const PacketItem& item, const PacketItemTypes& types, const PacketItemStates& states,
                                const PacketItemConverters& converters);

    // Decodes the item from a packet's data bytes. An undefined type or an
    // item beyond the data gives an error item (and is logged); an element
    // wider than five bytes throws `wrongDataType`, a converter's range
    // failure `outsideOfRange`.
    DecodedItem decode(std::span<const uint8_t> data) const;
    // The same into a buffer's element. The common case is done in line: a
    // defined single element with eight bytes from its first in the data,
    // read with one load; anything else goes the long way.
    void decode(std::span<const uint8_t> data, DecodedItem& decoded) const {
        if (!fast || size_t(firstByte) + 8 > data.size()) [[unlikely]] {
            decoded = decodeSlowly(data);
            return;
        }
        uint64_t bytes;
        std::memcpy(&bytes, data.data() + firstByte, sizeof bytes);
        const int64_t raw = int64_t((__builtin_bswap64(bytes) >> shift) & mask);
        if (!plain) {
            decoded = decodeValue(raw);
            return;
        }
        decoded.item = this;
        decoded.rawValue = raw;
        decoded.kind = DecodedItem::Kind::raw;
    }

    // The full element of a decoded item, from the same data bytes.
    PacketDataElement element(const DecodedItem& decoded, std::span<const uint8_t> data) const;
    // The same, starting from `fixed` (what `fixedPart` gives for this item)
    // so that the item's names and description are not worked out again.
    PacketDataElement element(const DecodedItem& decoded, std::span<const uint8_t> data,
                              const PacketDataElement& fixed) const;
    // What every element of a defined item shares: instrument, shown name,
    // type, description, size and position.
    PacketDataElement fixedPart() const;

private:
    int64_t readRaw(std::span<const uint8_t> data, int64_t first, int64_t last, int64_t offset) const;
    DecodedItem decodeValue(int64_t raw) const;
    DecodedItem decodeSlowly(std::span<const uint8_t> data) const;
    void fill(PacketDataElement& element, const DecodedItem& decoded, std::span<const uint8_t> data) const;

    friend class FrameDecoder;
};

// The items of one frame, compiled with copies of the definitions they use.
class FrameDecoder {
public:
    FrameDecoder(PacketItems items, const PacketItemTypes& types, const PacketItemStates& states,
                 const PacketItemConverters& converters);
    FrameDecoder(FrameDecoder&&) noexcept = default;
    FrameDecoder& operator=(FrameDecoder&&) noexcept = default;
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Every item in item order into `decoded` (its contents replaced, its
    // storage kept); nothing for data without bytes. Fails as
    // `DecoderPacket::decode` does.
    void decode(std::span<const uint8_t> data, std::vector<DecodedItem>& decoded) const;

    // The elements `DecoderPacket::decode` gives for the same items.
    std::vector<PacketDataElement> elements(std::span<const uint8_t> data) const;

    const std::vector<CompiledItem>& items() const { return compiled_; }

private:
    // Items decoded together: `count` items from `first`; with `words`, plain
    // 16-bit items on whole bytes, each right behind the one before, as
    // housekeeping frames mostly are.
    struct Run {
        std::size_t first = 0;
        std::size_t count = 1;
        bool words = false;
    };

    PacketItems items_;
    PacketItemTypes types_;
    PacketItemStates states_;
    PacketItemConverters converters_;
    std::vector<CompiledItem> compiled_;
    // Per item, the part of its element that is the same for every packet.
    std::vector<PacketDataElement> fixed_;
    std::vector<Run> runs_;
};

} // namespace PacketDecoder

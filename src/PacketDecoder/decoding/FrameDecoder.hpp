#pragma once
// A frame definition compiled for decoding. When it is built, every item's
// type, state table, converter and housekeeping ADC channel are resolved once,
// and the bytes, shift and mask of its bits worked out, so that decoding a
// packet looks nothing up by name and allocates nothing. Decoding fills a
// caller's reusable buffer of `DecodedItem`s, which refer to their compiled
// item (and through it to the definition's names, description and unit)
// instead of copying them; `element` turns one into the `PacketDataElement`
// that `DecoderPacket::decode` gives for the same item, and `elements` gives
// them all, each sharing its item's texts.
//
// A frame is compiled once per definition in the process: a `FrameDecoder`
// is a handle to the frame compiled for the contents of its definitions
// (the items and the types, state tables and converters they use), and
// compiled frames are kept for the life of the process, so the elements and
// decoded items taken from one stay valid whatever happens to the handle or
// the definitions. Making a handle again for definitions of the same
// revisions (see RevisedContainer.hpp) finds the frame without looking at
// their contents; definitions of new revisions with the contents of a frame
// already compiled find that frame. Handles may be made and used from any
// thread.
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

#include "PacketDecoder/decoding/ItemTexts.hpp"
#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

struct CompiledItem;

// One decoded item: its raw value and, by its kind, a state text of the item's
// table, an engineering value of its converter or of its ADC channel.
// `physicalValue` and `state` share their place and mean something only for
// the kinds that name them (a reused buffer may hold older values there).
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
    union {
        double physicalValue = 0;
        const std::string* state;
    };
    Kind kind = Kind::raw;

    bool isError() const { return kind == Kind::undefinedType || kind == Kind::outOfBound; }
};

// One item of a frame with everything its decoding needs, resolved against
// the dictionaries it was compiled with (which must outlive it), and the
// texts its elements share (which live as long as it does).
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
    ItemTexts texts;

    // The bytes the whole item spans; `malformed` items break the layout rules.
    bool malformed = false;
    int64_t lastByte = 0;
    int64_t endBit = 0;
    // A single element: its last byte and the offset of its last bit there;
    // `unreadable` when its bytes (or, for an array, some element's bytes)
    // cannot be read as one value.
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
        int64_t raw;
        if (!load(data, raw)) [[unlikely]] {
            decoded = decodeSlowly(data);
            return;
        }
        if (!plain) {
            decoded = decodeValue(raw);
            return;
        }
        decoded.item = this;
        decoded.rawValue = raw;
        decoded.kind = DecodedItem::Kind::raw;
    }
    // The raw value of a `fast` item whose bytes lie in the data, read as
    // the eight bytes from its first (those beyond the data as zeros); false
    // for any other item.
    bool load(std::span<const uint8_t> data, int64_t& raw) const {
        if (!fast) [[unlikely]]
            return false;
        uint64_t bytes, window;
        if (size_t(firstByte) + 8 <= data.size()) [[likely]] {
            std::memcpy(&bytes, data.data() + firstByte, sizeof bytes);
            window = __builtin_bswap64(bytes);
        } else if (lastByte >= int64_t(data.size())) {
            return false;
        } else if (data.size() >= 8) {
            // The last eight bytes, moved up to start at the item's first.
            std::memcpy(&bytes, data.data() + data.size() - 8, sizeof bytes);
            window = __builtin_bswap64(bytes) << (8 * (size_t(firstByte) + 8 - data.size()));
        } else {
            window = 0;
            for (size_t i = size_t(firstByte); i < data.size(); ++i)
                window |= uint64_t(data[i]) << (56 - 8 * (i - size_t(firstByte)));
        }
        raw = int64_t((window >> shift) & mask);
        return true;
    }

    // The full element of a decoded item, from the same data bytes. It
    // shares this item's texts: it is valid as long as the item is.
    PacketDataElement element(const DecodedItem& decoded, std::span<const uint8_t> data) const;
    // The element of the item decoded from the data bytes, the common case
    // (a plain single element read with one load) done in line.
    PacketDataElement element(std::span<const uint8_t> data) const {
        int64_t raw;
        if (plain && load(data, raw)) [[likely]]
            return plainElement(raw);
        return element(decode(data), data);
    }
    // The element of a plain item read as `raw`.
    PacketDataElement plainElement(int64_t raw) const {
        return PacketDataElement({}, texts, ElementStorage::Kind::raw, raw);
    }
    // The same element holding its own copy of every text, for an item
    // compiled for one decoding.
    PacketDataElement ownElement(std::span<const uint8_t> data) const;

private:
    int64_t readRaw(std::span<const uint8_t> data, int64_t first, int64_t last, int64_t offset) const;
    DecodedItem decodeValue(int64_t raw) const;
    DecodedItem decodeSlowly(std::span<const uint8_t> data) const;

    friend class FrameDecoder;
};

// A handle to the frame compiled for a frame's items with copies of the
// definitions they use.
class FrameDecoder {
public:
    // The frame of these definitions, compiled now if it was not before.
    FrameDecoder(const PacketItems& items, const PacketItemTypes& types, const PacketItemStates& states,
                 const PacketItemConverters& converters);

    // Every item in item order into `decoded` (its contents replaced, its
    // storage kept); nothing for data without bytes. Fails as
    // `DecoderPacket::decode` does.
    void decode(std::span<const uint8_t> data, std::vector<DecodedItem>& decoded) const;

    // Every packet of `packets` (packets, or pointers to them) decoded in
    // turn into `decoded` as `decode` does it, and handed to
    // `take(packet, decoded)`. While a packet is decoded, the data of the one
    // a few places on are asked for from memory, so that packets scattered
    // over memory are read with little waiting.
    template <typename Packets, typename Take>
    void decodeEach(const Packets& packets, std::vector<DecodedItem>& decoded, Take&& take) const {
        constexpr std::size_t ahead = 4;
        const auto dataOf = [](const auto& packet) -> std::span<const uint8_t> {
            if constexpr (requires { packet->data(); })
                return packet->data();
            else
                return packet.data();
        };
        const std::size_t count = std::size(packets);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + ahead < count) {
                const std::span<const uint8_t> later = dataOf(packets[i + ahead]);
                if (!later.empty()) {
                    __builtin_prefetch(later.data());
                    __builtin_prefetch(later.data() + later.size() - 1);
                }
            }
            decode(dataOf(packets[i]), decoded);
            take(packets[i], decoded);
        }
    }

    // The elements `DecoderPacket::decode` gives for the same items.
    std::vector<PacketDataElement> elements(std::span<const uint8_t> data) const;

    const std::vector<CompiledItem>& items() const;
    // The items the frame was compiled from.
    const PacketItems& definition() const;

    // The compiled frame itself (FrameDecoder.cpp).
    struct Frame;

private:
    const Frame* frame_;
};

} // namespace PacketDecoder

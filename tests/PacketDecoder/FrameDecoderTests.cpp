/*
 * Compares decoding through compiled frames with slower references: extracting item by item, a
 * bit-by-bit reader, or decoding one packet alone. Definitions are compiled into a frame, which
 * then fills a buffer of decoded items or returns full elements. The cache tests require equal
 * contents to share one compiled frame, also between threads, and changed contents to lead to
 * another. The load tests vary position, width, data length and buffer history, since a frame may
 * take a different route to a value than the item's own reader but has to arrive at the same
 * result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;

namespace {

// A state item, a converted item and a plain one over three bytes.
struct Definitions {
    PacketItems items;
    PacketItemTypes types{{"S", {"S", 8, "modes", {}}}, {"E", {"E", 8, {}, "lin"}}, {"T", {"T", 8, {}, {}}}};
    PacketItemStates states{{"modes", {"modes", {{1, "ON"}, {2, "OFF"}}}}};
    // The coefficients run from the constant upwards, 1 + 2x, so a raw 5 converts to 11.
    PacketItemConverters converters{{"lin", {{}, {}, "lin", {1.0, 2.0}}}};

    Definitions() {
        // The items lie back to back at bits 0, 8 and 16, one byte each, so the first three
        // payload bytes are their raw values.
        for (const auto& [name, type, bit] : {std::tuple{"MODE", "S", 0}, {"VOLT", "E", 8}, {"COUNT", "T", 16}}) {
            PacketItem item;
            item.instrument = InstrumentType::tavo;
            item.name = name;
            item.type = type;
            item.itemDescription = std::string("the ") + name;
            item.bitPosition = bit;
            item.size = 8;
            items.push_back(item);
        }
    }
    std::vector<PacketDataElement> decode(const Shardmill::Packet& packet) const {
        return DecoderPacket::decode(packet, items, types, states, converters);
    }
    // Item by item, each compiled for the call.
    std::vector<PacketDataElement> expected(const Shardmill::Packet& packet) const {
        std::vector<PacketDataElement> elements;
        for (const auto& item : items) elements.push_back(item.extract(packet.data(), types, states, converters));
        return elements;
    }
};

// Goes the whole way through bytes: the writer builds a packet around the payload and CCSDS parses
// it again. The parsed result is dereferenced at once, so the bytes have to form a packet.
Shardmill::TavoStatusPacket status(std::vector<uint8_t> payload) {
    return Shardmill::TavoStatusPacket(
        *Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(TelemetryWriter::tavoPacketSpec(0x580, std::move(payload)))));
}

// Returns the address of the first compiled item as the identity of a frame. The handle is a
// temporary, so the address is there to be compared, not read, and it identifies the frame as long
// as the frame is kept after its handle.
const CompiledItem* frameOf(const Definitions& d) {
    return FrameDecoder(d.items, d.types, d.states, d.converters).items().data();
}

} // namespace

TEST(FrameDecoderCache, DefinitionsOfTheSameContentsShareOneFrame) {
    const Definitions d;
    const Definitions copy = d;
    Definitions rebuilt; // the same contents, read again
    EXPECT_EQ(frameOf(d), frameOf(d));
    EXPECT_EQ(frameOf(copy), frameOf(d));
    EXPECT_EQ(frameOf(rebuilt), frameOf(d));
    Definitions other;
    // One different name in one item is enough to need another frame.
    other.items[2].name = "TOTAL";
    EXPECT_NE(frameOf(other), frameOf(d));
}

// Decoding through the kept frame sees every change made to the definitions
// since the frame was compiled, as decoding item by item does.
TEST(FrameDecoderCache, ChangedDefinitionsDecodeAsChanged) {
    // The fourth byte gives the moved item something else to read: bit 24 holds 0 where bit 16
    // holds 7.
    const auto packet = status({1, 5, 7, 0});
    // The changes go through different ways of reaching an entry (index, front, at, find,
    // push_back, clear), because a change must be noticed whichever of them was used.
    const std::pair<const char*, std::function<void(Definitions&)>> changes[] = {
        {"item moved", [](Definitions& d) { d.items[2].bitPosition = 24; }},
        {"item renamed", [](Definitions& d) { d.items.front().alias = "OPERATING MODE"; }},
        {"item added", [](Definitions& d) { d.items.push_back(d.items.front()); }},
        {"type resized", [](Definitions& d) { d.types["T"].size = 4; }},
        {"type without table", [](Definitions& d) { d.types.at("S").states.reset(); }},
        {"state text", [](Definitions& d) { d.states["modes"].pairs[1] = "STANDBY"; }},
        {"converter", [](Definitions& d) { d.converters.find("lin")->second.coefficients = {3.0}; }},
        {"converter removed", [](Definitions& d) { d.converters.clear(); }},
    };
    // Each change starts from fresh definitions, so the changes do not add up.
    for (const auto& [what, change] : changes) {
        Definitions d;
        // Decoding first gets the frame for the unchanged contents compiled, which is what a
        // missed change would wrongly go on using.
        const auto before = d.decode(packet);
        ASSERT_EQ(before, d.expected(packet));
        change(d);
        const auto after = d.decode(packet);
        EXPECT_EQ(after, d.expected(packet)) << what;
        // Guards the test itself: a change without a visible effect would also pass the comparison
        // above.
        EXPECT_NE(after, before) << what;
    }
}

TEST(FrameDecoderCache, RevisionsFollowTheContents) {
    PacketItemTypes types{{"T", {"T", 8, {}, {}}}};
    const auto first = types.revision();
    // A copy has the same contents and so the same revision, until one of the two is changed.
    const PacketItemTypes copy = types;
    EXPECT_EQ(copy.revision(), first);
    // The const reference selects the const overloads of at and find, which are the ones that must
    // leave the revision alone.
    const auto& readOnly = types;
    EXPECT_EQ(readOnly.at("T").size, 8);
    EXPECT_EQ(readOnly.find("T")->second.size, 8);
    EXPECT_EQ(types.revision(), first); // reading changes nothing
    types["T"].size = 16;
    EXPECT_NE(types.revision(), first);
    EXPECT_EQ(copy.revision(), first);
    // The move takes the contents away. If the source kept its revision, one revision would stand
    // for two different contents.
    PacketItemTypes moved = std::move(types);
    EXPECT_NE(types.revision(), moved.revision()); // NOLINT: the moved-from dictionary is another one now
}

// Elements and decoded items stay readable after their frame handle and
// their definitions are gone.
TEST(FrameDecoderCache, ElementsOutliveFrameAndDefinitions) {
    const auto packet = status({2, 5, 7, 0});
    std::vector<PacketDataElement> elements;
    std::vector<DecodedItem> decoded;
    {
        // Held on the heap inside this block, so the definitions are destroyed before anything
        // below is read.
        const auto d = std::make_unique<Definitions>();
        elements = d->decode(packet);
        // The handle is a temporary that ends with this statement, while the decoded items filled
        // through it are used further down.
        FrameDecoder(d->items, d->types, d->states, d->converters).decode(packet.data(), decoded);
    }
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].name, "MODE");
    EXPECT_EQ(elements[0].state, "OFF");
    EXPECT_EQ(elements[0].descript, "the MODE");
    // Raw 5 through 1 + 2x gives 11.
    EXPECT_EQ(elements[1].physicalValue, 11.0);
    EXPECT_EQ(elements[2].type, "T");
    EXPECT_EQ(elements[2].description(), "COUNT: 7");
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(*decoded[0].state, "OFF");
    // A decoded item points to its compiled item, which can still build the full element when
    // given the data again. This works only if the compiled items outlive the handle.
    EXPECT_EQ(decoded[2].item->element(decoded[2], packet.data()), elements[2]);
}

TEST(FrameDecoderCache, DecodesFromSeveralThreadsAtOnce) {
    const Definitions d;
    const auto packet = status({1, 5, 7, 0});
    // Worked out item by item before any thread starts, so the reference does not come from the
    // shared frame.
    const auto expected = d.expected(packet);
    // Sized up front: the threads hold references to these slots, and growing the vector would
    // move them. Each thread writes to its own slot.
    std::vector<std::vector<PacketDataElement>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] {
            Definitions own; // compiled by one of the threads, found by the others
            for (int i = 0; i < 50; ++i) result = own.decode(packet);
        });
    // The results may be read only after the joins, which also keeps the assertions on the main
    // thread.
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

// Every single element of 1 to 40 bits at every place in data of 1 to 16
// bytes reads as a plain bit-by-bit reader reads it, in the decoded buffer
// and in the elements alike (near the end of the data too).
TEST(FrameDecoderLoads, AgreeWithABitByBitReader) {
    PacketItemTypes types{{"T", {"T", 8, {}, {}}}};
    std::vector<uint8_t> bytes(16);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 73 + 29);
    // Bit 0 is the highest bit of the first byte. The bytes start with 0x1D and 0x66, so 8 bits
    // from bit 4 take the low half of one and the high half of the next and give 0xD6.
    const auto bitByBit = [&](int64_t first, int64_t size) {
        int64_t value = 0;
        for (int64_t bit = first; bit < first + size; ++bit) value = value << 1 | (bytes[size_t(bit / 8)] >> (7 - bit % 8) & 1);
        return value;
    };
    // One buffer serves all lengths, so decoding has to resize it to the number of items each
    // time, as the size check below requires.
    std::vector<DecodedItem> decoded;
    for (size_t length = 1; length <= bytes.size(); ++length) {
        PacketItems items;
        // Takes each size and position that fits in the data and touches at most five bytes. 40
        // bits from bit 0 end in byte 4 and are taken; from bit 1 they would reach byte 5 and are
        // left out.
        for (int64_t size = 1; size <= 40; ++size)
            for (int64_t bit = 0; bit + size <= int64_t(8 * length); ++bit)
                if ((bit + size - 1) / 8 - bit / 8 <= 4) {
                    PacketItem item;
                    item.name = std::to_string(bit) + "/" + std::to_string(size);
                    item.type = "T";
                    item.bitPosition = bit;
                    // The type says 8 bits for all of them, but the item's own size decides how
                    // many are read.
                    item.size = size;
                    items.push_back(item);
                }
        // The data ends after this many bytes, so the last items lie right at its end.
        const std::span<const uint8_t> data{bytes.data(), length};
        const FrameDecoder frame(items, types, {}, {});
        frame.decode(data, decoded);
        const auto elements = frame.elements(data);
        ASSERT_EQ(decoded.size(), items.size());
        ASSERT_EQ(elements.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const int64_t expected = bitByBit(items[i].bitPosition, items[i].size);
            EXPECT_EQ(decoded[i].rawValue, expected) << items[i].name << " in " << length;
            EXPECT_EQ(elements[i].rawValue, expected) << items[i].name << " in " << length;
        }
    }
}

// Runs of 16-bit words, from any byte and of any length, read as the items'
// own reader reads them in data of every length: those wholly in the data
// with their values (the last ones of a run too), those beyond it as errors.
TEST(FrameDecoderLoads, WordRunsAgreeWithTheItemReader) {
    PacketItemTypes types{{"UINT16", {"UINT16", 16, {}, {}}}};
    std::vector<uint8_t> bytes(40);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 151 + 7);
    std::vector<DecodedItem> decoded;
    for (int64_t start = 0; start < 4; ++start)
        for (int64_t words = 1; words <= 13; ++words) {
            PacketItems items;
            for (int64_t i = 0; i < words; ++i) {
                PacketItem item;
                item.name = "W" + std::to_string(i);
                item.type = "UINT16";
                // Start is in bytes, so runs begin on odd bytes too, and the words follow each
                // other without gaps.
                item.bitPosition = 8 * start + 16 * i;
                item.size = 16;
                items.push_back(item);
            }
            const FrameDecoder frame(items, types, {}, {});
            // Goes from one byte to one more than the run needs, and so cuts it at each place. Two
            // words from byte 1 fill bytes 1 to 4: length 4 halves the second word, 5 just holds
            // it and 6 leaves a spare byte.
            for (size_t length = 1; length <= size_t(start + 2 * words + 1); ++length) {
                const std::span<const uint8_t> data{bytes.data(), length};
                frame.decode(data, decoded);
                const auto elements = frame.elements(data);
                ASSERT_EQ(decoded.size(), items.size());
                for (size_t i = 0; i < items.size(); ++i) {
                    const PacketDataElement expected = items[i].extract(data, types, {}, {});
                    const std::string where = items[i].name + " from byte " + std::to_string(start) + " in " +
                                              std::to_string(length);
                    EXPECT_EQ(elements[i], expected) << where;
                    EXPECT_EQ(decoded[i].isError(), expected.isError()) << where;
                    // The raw value is compared only where the reference has one; for a word
                    // beyond the data it is enough that both report an error.
                    if (!expected.isError()) EXPECT_EQ(decoded[i].rawValue, expected.rawValue.get()) << where;
                }
            }
        }
}

// A buffer last filled by another frame (state texts, engineering values,
// errors) holds, once a frame of words has decoded into it, only what each
// word decodes to alone: its item, the kind `raw` and its value.
TEST(FrameDecoderLoads, ReusedBuffersHoldOnlyTheWords) {
    // Its state, converted and plain items leave the kinds of leftovers that a frame of words
    // never produces itself.
    const Definitions other;
    PacketItemTypes types{{"UINT16", {"UINT16", 16, {}, {}}}};
    std::vector<uint8_t> bytes(24);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 89 + 3);
    for (int64_t words : {4, 9, 11}) {
        PacketItems items;
        for (int64_t i = 0; i < words; ++i) {
            PacketItem item;
            item.name = "W" + std::to_string(i);
            item.type = "UINT16";
            // The run starts at byte 1. The longest, 11 words, ends with byte 22 of 24, so no word
            // here may come out as an error.
            item.bitPosition = 8 + 16 * i;
            item.size = 16;
            items.push_back(item);
        }
        const FrameDecoder frame(items, types, {}, {});
        std::vector<DecodedItem> decoded;
        for (size_t times = 0; times < 4; ++times) {
            // The other frame's items, repeated over the whole buffer, some out of bound.
            const FrameDecoder filler(other.items, other.types, other.states, other.converters);
            std::vector<DecodedItem> filled;
            decoded.clear();
            // Each round adds six entries, which makes 6, 12 and 12 for 4, 9 and 11 words. The
            // buffer is therefore always too long and decoding has to shorten it too.
            while (decoded.size() < items.size())
                for (const std::vector<uint8_t> data : {std::vector<uint8_t>{1, 5, 7}, std::vector<uint8_t>{2, 9}}) {
                    // The second data has two bytes and ends before COUNT at bit 16, so that item
                    // is left behind as an error.
                    filler.decode(data, filled);
                    decoded.insert(decoded.end(), filled.begin(), filled.end());
                }
            frame.decode(bytes, decoded);
            ASSERT_EQ(decoded.size(), items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                const DecodedItem alone = frame.items()[i].decode(bytes);
                // The entry must point into this frame; a leftover pointer would lead to the
                // filler's item.
                EXPECT_EQ(decoded[i].item, &frame.items()[i]) << words << " words, item " << i;
                EXPECT_EQ(decoded[i].kind, DecodedItem::Kind::raw) << words << " words, item " << i;
                // The high byte comes first. Word 0 is made of bytes 92 and 181, which gives 92 *
                // 256 + 181 = 23733.
                EXPECT_EQ(decoded[i].rawValue, bytes[1 + 2 * i] << 8 | bytes[2 + 2 * i]) << words << " words, item " << i;
                EXPECT_EQ(decoded[i].rawValue, alone.rawValue);
                EXPECT_EQ(decoded[i].item->element(decoded[i], bytes), items[i].extract(bytes, types, {}, {}));
            }
        }
    }
}

// A sequence of packets, held or pointed to, decodes packet by packet as
// each one alone does, short packets among them.
TEST(FrameDecoderLoads, SequencesDecodeAsSinglePackets) {
    PacketItemTypes types{{"UINT16", {"UINT16", 16, {}, {}}}};
    PacketItems items;
    for (int64_t i = 0; i < 9; ++i) {
        PacketItem item;
        item.name = "W" + std::to_string(i);
        item.type = "UINT16";
        item.bitPosition = 16 * i;
        item.size = 16;
        items.push_back(item);
    }
    const FrameDecoder frame(items, types, {}, {});
    std::vector<Shardmill::TavoStatusPacket> packets;
    std::vector<std::shared_ptr<const Shardmill::TavoStatusPacket>> pointers;
    for (size_t n = 0; n < 20; ++n) {
        // Packets 3, 10 and 17 carry 5 bytes instead of 18. Only their first two words are
        // complete, so errors fall between good packets that share the same buffer.
        std::vector<uint8_t> payload(n % 7 == 3 ? 5 : 18);
        for (size_t k = 0; k < payload.size(); ++k) payload[k] = uint8_t(n * 31 + k * 17);
        packets.push_back(status(payload));
        // Each pointer owns a copy, because the packets inside the vector move when it grows.
        pointers.push_back(std::make_shared<const Shardmill::TavoStatusPacket>(packets.back()));
    }
    const auto expect = [&](const auto& sequence) {
        std::vector<DecodedItem> decoded, alone;
        size_t index = 0;
        frame.decodeEach(sequence, decoded, [&](const auto& packet, const std::vector<DecodedItem>& values) {
            // The callback receives the sequence's own element, not a copy; for the pointers that
            // is the shared pointer itself.
            ASSERT_EQ(&packet, &sequence[index]);
            frame.decode(packets[index].data(), alone);
            ASSERT_EQ(values.size(), alone.size());
            for (size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(values[i].item, alone[i].item);
                EXPECT_EQ(values[i].kind, alone[i].kind);
                EXPECT_EQ(values[i].rawValue, alone[i].rawValue) << "packet " << index << ", item " << i;
            }
            ++index;
        });
        // Without this count the test would pass if the callback were never called. A failed
        // assertion in the callback leaves only the callback, before the index advances.
        EXPECT_EQ(index, packets.size());
    };
    expect(packets);
    expect(pointers);
}

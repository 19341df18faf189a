/*
 * Checks that the ways of decoding a packet agree: one item, a list in sequence, concurrently,
 * asynchronously, and through a FrameDecoder prepared from the list. The fixture loads the Tavo
 * dictionaries once for the suite; packets come either from hand-made payloads or from a sample
 * mission written to a file and extracted again. DecoderPacket::items picks the item list for a
 * packet, and decoding turns the list and the data into elements with raw value, state and
 * physical value. Item-by-item decoding serves as the measure for the faster paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TavoSampleMission.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;

namespace {

// The dictionaries are static and built once, since the tests of the suite share them. They are
// valid only between SetUpTestSuite and TearDownTestSuite.
struct TavoDefinitions : ::testing::Test {
    static void SetUpTestSuite() {
        // Has to come before the dictionaries are loaded, as it points the lookup at the resources
        // of the source tree. The 1 replaces a value already set in the environment.
        setenv("CORVALE_RESOURCES", CORVALE_SOURCE_DIR "/resources", 1);
        dictionary = new ContentDictionary(PacketStore::contentDictionary(InstrumentType::tavo));
        types = new PacketItemTypes(PacketStore::typesDictionary(InstrumentType::tavo));
        states = new PacketItemStates(PacketStore::statesDictionary(InstrumentType::tavo));
        converters = new PacketItemConverters(PacketStore::converterDictionary(InstrumentType::tavo));
        // The variable belongs to the whole process, so it is removed again before other suites
        // run.
        unsetenv("CORVALE_RESOURCES");
    }
    static void TearDownTestSuite() { delete dictionary, delete types, delete states, delete converters; }

    // Writes a complete packet around the payload and parses the bytes back, so the record is
    // built from real framing. The caller must pass an APID that fits the Record type.
    template <typename Record>
    static Record packet(uint16_t apid, std::vector<uint8_t> payload) {
        const auto bytes = TelemetryWriter::tavoPacket(TelemetryWriter::tavoPacketSpec(apid, std::move(payload)));
        return Record(*Shardmill::CCSDS::fromBytes(bytes));
    }

    static inline ContentDictionary* dictionary;
    static inline PacketItemTypes* types;
    static inline PacketItemStates* states;
    static inline PacketItemConverters* converters;
};

// The packets of a sample mission with `count` status packets, extracted from its file.
Shardmill::ExtractionResult sampleMission(int count) {
    TelemetryWriter::TelemetryFile file;
    TelemetryWriter::TavoSampleMission mission;
    mission.append(file, count);
    TelemetryWriter::TemporaryDirectory directory;
    Shardmill::Extractor extractor(InstrumentType::tavo);
    // get() takes the result before the function returns, and only then is the temporary directory
    // with the file destroyed.
    return extractor.extract(file.write(directory / "sample.tlm"), 0, {}, false, false, false).get();
}

// Returns the first element of that name, as a reference into the caller's vector, which must
// outlive it. A missing name throws, so the test fails with the name in its message.
const PacketDataElement& named(const std::vector<PacketDataElement>& elements, const std::string& name) {
    for (const auto& element : elements)
        if (element.name == name) return element;
    throw std::runtime_error("no element " + name);
}

} // namespace

TEST_F(TavoDefinitions, EventMessageDecodesToAnExecutedCommand) {
    // ELSEC, ELSSEC, ELID (1 = EXEC_CMD), EL1PARAM to EL4PARAM, big-endian.
    const auto message = packet<Shardmill::TavoEvtMsgPacket>(
        0x58A, {0x00, 0x00, 0x03, 0xE8, 0x61, 0xA8, 0x00, 0x01, 0x05, 0x85, 0x00, 0x07, 0x00, 0x12, 0x00, 0x34});
    ASSERT_TRUE(DecoderPacket::adopts(message));
    const auto* items = DecoderPacket::items(message, *dictionary);
    ASSERT_TRUE(items);
    const auto elements = DecoderPacket::decode(message, *items, *types, *states, *converters);
    EXPECT_EQ(named(elements, "ELID").state, "EXEC_CMD");
    // The first four bytes, 00 00 03 E8, are 1000; the next two, 61 A8, are 25000.
    EXPECT_EQ(named(elements, "ELSEC").rawValue, 1000);
    EXPECT_EQ(named(elements, "ELSSEC").rawValue, 25000);
    // The shift binds tighter than the or: 0x12 << 8 | 0x34 gives 0x1234, a value split over two
    // parameters.
    EXPECT_EQ(named(elements, "EL3PARAM").rawValue << 8 | named(elements, "EL4PARAM").rawValue, 0x1234);
    EXPECT_EQ(DecoderPacket::decodeConcurrently(message, *items, *types, *states, *converters), elements);
}

TEST_F(TavoDefinitions, StatusPacketCountersAndChannels) {
    const auto* items = dictionary->find(Shardmill::TavoPacketType::status);
    // Reaches four bytes past the start of the last item in the list. Everything not set below
    // stays zero.
    std::vector<uint8_t> payload(size_t(items->back().bitPosition / 8 + 4), 0);
    payload[2] = 0x00, payload[3] = 0x2A; // acptCnt 42
    const auto status = packet<Shardmill::TavoStatusPacket>(0x580, payload);
    const auto accepted = DecoderPacket::decode(status, "acptCnt", *items, *types, *states, *converters);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->rawValue, 42);
    const auto channel = DecoderPacket::decode(status, "LVPSN6V0VOLT", *items, *types, *states, *converters);
    // The bytes of this channel were left at zero, so the value shows that the converter is
    // applied: a raw 0 becomes -33.0.
    EXPECT_NEAR(*channel->physicalValue, -33.0, 1e-12);
    // An unknown item name gives an empty result, not an exception.
    EXPECT_FALSE(DecoderPacket::decode(status, "NOSUCHITEM", *items, *types, *states, *converters));
    // The sequential and asynchronous forms agree.
    auto shared = std::make_shared<Shardmill::TavoStatusPacket>(status);
    EXPECT_EQ(DecoderPacket::decodeAsync(shared, *items, *types, *states, *converters).get(),
              DecoderPacket::decode(status, *items, *types, *states, *converters));
}

// Empty data and a failing item are different cases: the first gives no elements and no error, the
// second throws and gives no partial list.
TEST_F(TavoDefinitions, EmptyDataAndUnreadableItems) {
    auto empty = packet<Shardmill::TavoStatusPacket>(0x580, {});
    const auto* items = dictionary->find(Shardmill::TavoPacketType::status);
    EXPECT_TRUE(DecoderPacket::decode(empty, *items, *types, *states, *converters).empty());
    EXPECT_TRUE(DecoderPacket::decodeConcurrently(empty, *items, *types, *states, *converters).empty());
    EXPECT_FALSE(DecoderPacket::decode(empty, items->front(), *types, *states, *converters));

    // An item wider than five bytes fails the whole list with its error.
    PacketItem wide = items->front();
    wide.name = "WIDE";
    // Starting at bit 1, the 40 bits end in bit 40 and so touch six bytes, 0 to 5. From bit 0 they
    // would fit into five.
    wide.bitPosition = 1;
    wide.size = 40;
    const PacketItems list{items->front(), wide};
    const auto status = packet<Shardmill::TavoStatusPacket>(0x580, std::vector<uint8_t>(16, 0));
    (*types)[wide.type].size = 8;
    EXPECT_THROW(DecoderPacket::decode(status, list, *types, *states, *converters), PacketDecoderError);
    EXPECT_THROW(DecoderPacket::decodeConcurrently(status, list, *types, *states, *converters), PacketDecoderError);
    std::vector<DecodedItem> decoded;
    // Preparing the frame and decoding with it stand in one statement, so the test accepts the
    // error from either step.
    EXPECT_THROW(FrameDecoder(list, *types, *states, *converters).decode(status.data(), decoded), PacketDecoderError);
}

TEST_F(TavoDefinitions, EveryHousekeepingPacketOfTheSampleMissionDecodes) {
    const auto result = sampleMission(40);
    ASSERT_EQ(result.packets.size(), 44u);  // 40 status, 3 hardware, 1 event message
    // Collects which branches below were taken. Without it, a packet kind missing from the mission
    // would leave its checks unrun and the test would still pass.
    std::set<std::string> seen;
    for (const auto& packet : result.packets) {
        ASSERT_TRUE(DecoderPacket::adopts(*packet));
        const auto* items = DecoderPacket::items(*packet, *dictionary);
        ASSERT_TRUE(items);
        const auto elements = DecoderPacket::decode(*packet, *items, *types, *states, *converters);
        for (const auto& element : elements) ASSERT_FALSE(element.isError()) << element.name;
        if (packet->apid() == TelemetryWriter::TavoSampleMission::hardwareAPID) {
            EXPECT_EQ(named(elements, "FPGABUILD").rawValue, 0x0501);
            seen.insert("hardware");
        } else if (packet->apid() == TelemetryWriter::TavoSampleMission::eventMessageAPID) {
            EXPECT_EQ(named(elements, "ELID").state, "EXEC_CMD");
            seen.insert("event message");
        } else {
            EXPECT_EQ(named(elements, "HKVERSION").rawValue, 1);
            EXPECT_EQ(named(elements, "HVTARGETSET").rawValue, 3400);
            seen.insert("status");
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

// The compiled frame gives, item by item, the elements of the item-by-item
// decoding: on every packet kind of the sample mission, on data cut short
// (items out of bound), with an undefined type, an array and a state item.
TEST_F(TavoDefinitions, CompiledFrameAgreesWithItemByItemDecoding) {
    const auto result = sampleMission(4);
    ASSERT_FALSE(result.packets.empty());
    // Reused for every packet and length, so decode must replace the old content and not append to
    // it; the size check below would notice leftovers.
    std::vector<DecodedItem> decoded;
    for (const auto& packet : result.packets) {
        const auto* found = DecoderPacket::items(*packet, *dictionary);
        ASSERT_TRUE(found);
        // A copy, because the two extra items must not get into the dictionary that the other
        // tests share.
        PacketItems items = *found;
        PacketItem undefined = items.front();
        undefined.name = "UNDEFINED";
        undefined.type = "NO_SUCH_TYPE";
        PacketItem array = items.front();
        array.name = "ARRAY";
        array.size = 4;
        array.numberOfElements = 5;
        items.push_back(undefined);
        items.push_back(array);
        const FrameDecoder frame(items, *types, *states, *converters);
        const auto& data = packet->data();
        EXPECT_EQ(DecoderPacket::decode(*packet, frame),
                  DecoderPacket::decode(*packet, items, *types, *states, *converters))
            << packet->apid();
        // Whole, half and three bytes: 16 bytes of data would be decoded at lengths 16, 8 and 3.
        // The shorter the cut, the more items lie out of bound.
        for (size_t length : {data.size(), data.size() / 2, size_t{3}}) {
            const std::span<const uint8_t> cut{data.data(), length};
            std::vector<PacketDataElement> expected;
            for (const auto& item : items) expected.push_back(item.extract(cut, *types, *states, *converters));
            EXPECT_EQ(frame.elements(cut), expected) << packet->apid() << " cut to " << length;
            // Decoding here has two stages: decode fills compact records, and element() then
            // builds the full element from a record and the same data. Both stages together must
            // match the direct extraction.
            frame.decode(cut, decoded);
            ASSERT_EQ(decoded.size(), expected.size());
            for (size_t i = 0; i < decoded.size(); ++i)
                EXPECT_EQ(decoded[i].item->element(decoded[i], cut), expected[i]) << items[i].name;
        }
    }
    const FrameDecoder frame(*dictionary->find(Shardmill::TavoPacketType::status), *types, *states, *converters);
    // The vector still holds the items of the last cut, so this also shows that empty data clears
    // it.
    frame.decode({}, decoded);
    EXPECT_TRUE(decoded.empty());
}

// Plain 16-bit items one right behind another are decoded as a run; each
// must come out as it does alone, on data cut at every length (the run's
// later words then take the item's own way, as out of bound or read short).
TEST_F(TavoDefinitions, WordRunsAgreeWithTheirItemsAlone) {
    // The list has 18 items: words 0 to 9 fill bytes 0 to 19, item 10 is byte 20, words 11 to 15
    // fill bytes 21 to 30, word 16 starts at byte 33 and word 17 at bit 3 of byte 35.
    PacketItems items;
    const auto add = [&](const char* type, int64_t bitPosition, int64_t size) {
        PacketItem item;
        item.instrument = InstrumentType::tavo;
        item.name = "WORD" + std::to_string(items.size());
        item.type = type;
        item.bitPosition = bitPosition;
        item.size = size;
        items.push_back(item);
    };
    for (int i = 0; i < 10; ++i) add("UINT16", 16 * i, 16); // a run from byte 0
    add("UINT8", 160, 8);                                   // breaks it
    for (int i = 0; i < 5; ++i) add("UINT16", 168 + 16 * i, 16); // a run on an odd byte
    add("UINT16", 264, 16);                                 // a gap before it
    add("UINT16", 283, 16);                                 // not on whole bytes
    const FrameDecoder frame(items, *types, *states, *converters);

    std::vector<uint8_t> data(40);
    // The factor 37 is odd, so no two of the 40 bytes are equal and a word read from the wrong
    // place shows up as another value.
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 37 + 11);
    std::vector<DecodedItem> decoded;
    // Starts at 1 because empty data gives no items at all. At length 5, words 0 and 1 are whole,
    // word 2 has one of its two bytes, and the rest lie outside.
    for (size_t length = 1; length <= data.size(); ++length) {
        const std::span<const uint8_t> cut{data.data(), length};
        frame.decode(cut, decoded);
        ASSERT_EQ(decoded.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const DecodedItem alone = frame.items()[i].decode(cut);
            // A decoded record points at the frame's own item, so the frame must outlive the
            // records.
            EXPECT_EQ(decoded[i].item, &frame.items()[i]);
            EXPECT_EQ(decoded[i].kind, alone.kind) << items[i].name << " cut to " << length;
            EXPECT_EQ(decoded[i].rawValue, alone.rawValue) << items[i].name << " cut to " << length;
        }
    }
    frame.decode(data, decoded);
    // The loop only compares two decoders with each other; these two checks tie them to the bytes.
    // Item 1 is 85 << 8 | 122 = 21882, and item 11, on an odd byte, is 20 << 8 | 57 = 5177.
    EXPECT_EQ(decoded[1].rawValue, data[2] << 8 | data[3]);
    EXPECT_EQ(decoded[11].rawValue, data[21] << 8 | data[22]);
}

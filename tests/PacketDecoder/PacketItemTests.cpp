/*
 * Checks how one packet item is cut out of a byte buffer and turned into a data element with a raw
 * value, a state name or a physical value. The fixture supplies small tables of types, states and
 * converters; an item names a type, and the type names its states and conversion. Some failures
 * throw, while others come back as an error element, and the tests fix which is which. Lookup of
 * items by name or alias is tested apart, without the fixture.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;

namespace {

struct Extraction : ::testing::Test {
    // The default type "T" has neither states nor a conversion, so such an item yields its plain
    // raw value.
    PacketItem item(int64_t bit, int64_t size, int64_t count = 1, std::string type = "T") {
        PacketItem i;
        i.instrument = InstrumentType::tavo;
        i.name = "X";
        i.type = std::move(type);
        i.bitPosition = bit;
        i.size = size;
        i.numberOfElements = count;
        return i;
    }
    PacketDataElement extract(const PacketItem& i, std::vector<uint8_t> data) {
        return i.extract(data, types, states, converters);
    }
    // Type "T" is declared 8 bits wide, yet tests read 4 to 40 bits with it: the width used is the
    // item's own.
    PacketItemTypes types{{"T", {"T", 8, {}, {}}},
                          {"S", {"S", 8, "modes", {}}},
                          {"SC", {"SC", 16, "modes", "lin"}},
                          {"E", {"E", 16, {}, "lin"}}};
    PacketItemStates states{{"modes", {"modes", {{1, "ON"}}}}};
    // The coefficients run from the constant term up, so "lin" is 1 + 2 * raw.
    PacketItemConverters converters{{"lin", {{}, {}, "lin", {1.0, 2.0}}}};
};

} // namespace

// Bits count from the most significant bit of the first byte. For bit 6 and size 12, the bytes AB
// CD EF give 11, 11001101 and 11, which join to 0xF37. A 40-bit item is read when it starts on a
// byte boundary.
TEST_F(Extraction, RawValuesFromBitFields) {
    struct Case { int64_t bit, size; std::vector<uint8_t> data; int64_t raw; };
    const Case cases[] = {
        {0, 8, {0xAB}, 171}, {0, 4, {0xAB}, 10}, {4, 4, {0xAB}, 11}, {4, 8, {0xAB, 0xCD}, 0xBC},
        {6, 12, {0xAB, 0xCD, 0xEF}, 0xF37}, {0, 40, {1, 2, 3, 4, 5}, 0x0102030405},
    };
    for (const auto& c : cases) EXPECT_EQ(extract(item(c.bit, c.size), c.data).rawValue, c.raw) << c.bit << "/" << c.size;
}

// An item whose shape cannot be read throws, whatever the data. An item that does not fit the
// data, or whose type is undefined, returns an error element instead, so one bad item need not
// stop its caller.
TEST_F(Extraction, TooWideAndOutOfBoundItems) {
    // Too wide, and no width on a byte boundary (its last byte lies before its first).
    for (const auto& [bit, size, text] : {std::tuple{1, 40, "Failed to extract item X, (0...5) > 3"},
                                          std::tuple{8, 0, "Failed to extract item X, (1...0) > 3"}}) {
        try {
            extract(item(bit, size), {1, 2, 3, 4, 5, 6});
            FAIL() << bit << "/" << size;
        } catch (const PacketDecoderError& error) {
            EXPECT_EQ(error.errorCase(), PacketDecoderError::Case::wrongDataType);
            EXPECT_EQ(error.text(), text);
        }
    }
    // Bit 16 lies in byte 2, while two bytes of data end at byte 1. The position -1 marks that
    // there is no next bit to read from.
    const auto outside = extract(item(16, 8), {1, 2});
    EXPECT_TRUE(outside.isError());
    EXPECT_EQ(outside.descript, "item X (2...2) is out of bound 2");
    EXPECT_EQ(outside.bitPosition, -1);
    auto aliased = item(0, 8, 1, "missing");
    aliased.alias = "alias";
    const auto undefined = extract(aliased, {1});
    EXPECT_EQ(undefined.descript, "Undefined type missing");
    EXPECT_EQ(undefined.name, "X");
    EXPECT_TRUE(extract(item(0, 8), {}).isError());
    EXPECT_TRUE(extract(item(-8, 8), {1}).isError());
}

TEST_F(Extraction, ArraysStatesConvertersAndChannels) {
    // Three 4-bit elements from bit 0 give the top three nibbles as strings and leave the raw
    // value 0. The reported position is 0 + 3 * 4 = 12, the first bit after the array.
    const auto array = extract(item(0, 4, 3), {0x12, 0x34});
    EXPECT_EQ(array.array, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(array.rawValue, 0);
    EXPECT_EQ(array.bitPosition, 12);
    EXPECT_TRUE(extract(item(8, 4, 0), {0x12, 0x34}).array.empty());

    const auto state = extract(item(0, 8, 1, "S"), {1});
    EXPECT_EQ(state.state, "ON");
    EXPECT_EQ(state.description(), "X: ON (1)");
    // A raw value without a pair in the table leaves the state unset and is not an error.
    EXPECT_FALSE(extract(item(0, 8, 1, "S"), {2}).state);

    auto converted = item(0, 16, 1, "SC");
    converted.unit = "V";
    // Raw 5 converts to 1 + 2 * 5 = 11. The unit decides the description: "V" is recognised and
    // shows the converted value, while "mA" below maps to none and shows the raw 5.
    const auto value = extract(converted, {0, 5});
    EXPECT_EQ(value.physicalValue, 11.0);
    EXPECT_EQ(value.unit, PacketItemUnit::volt);
    EXPECT_EQ(value.description(), "X: 11.00 V (5)");
    converted.unit = "mA";
    const auto noUnit = extract(converted, {0, 5});
    EXPECT_EQ(noUnit.unit, PacketItemUnit::none);
    EXPECT_EQ(noUnit.description(), "X: 5");

    auto channel = item(0, 16);
    channel.type = "E";
    channel.name = "FPGATEMP";
    // Without its conversion, type "E" cannot supply the value; "lin" would have given 2001 for
    // the raw count 1000. The change stays in this test, because a fixture is built anew for each
    // one.
    types["E"].conversion.reset();
    const auto adc = extract(channel, {0x03, 0xE8});
    ASSERT_TRUE(adc.adcChannel);
    EXPECT_NEAR(*adc.physicalValue, 212.93, 1e-9);
}

// A single pass that accepted either name or alias would return the first item for "B". The result
// points into the vector, so it is valid only while the vector is alive and unchanged.
TEST(PacketItemLookup, NameBeatsEarlierAlias) {
    PacketItem first, second;
    first.name = "A";
    first.alias = "B";
    second.name = "B";
    const std::vector<PacketItem> items{first, second};
    EXPECT_EQ(PacketItem::first("B", items), &items[1]);
    EXPECT_EQ(PacketItem::first("A", items), &items[0]);
    EXPECT_EQ(PacketItem::first("C", items), nullptr);
}

/*
 * Checks that decoded elements behave as independent values, whatever they share with the frame
 * they came from. A fixture decodes two bytes into a state element and a converted one; the tests
 * then change, copy, move and compare elements. Equality goes by what the members read, not by how
 * an element came about.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/decoding/FrameDecoder.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;

namespace {

struct DecodedElements : ::testing::Test {
    PacketItems items;
    PacketItemTypes types{{"S", {"S", 8, "modes", {}}}, {"E", {"E", 8, {}, "lin"}}};
    PacketItemStates states{{"modes", {"modes", {{1, "ON"}}}}};
    PacketItemConverters converters{{"lin", {{}, {}, "lin", {1.0, 2.0}}}};
    std::vector<uint8_t> data{1, 5};

    DecodedElements() {
        for (const auto& [name, type, bit] : {std::tuple{"MODE", "S", 0}, {"VOLT", "E", 8}}) {
            PacketItem item;
            item.instrument = InstrumentType::tavo;
            item.name = name;
            item.type = type;
            item.unit = "V";
            item.bitPosition = bit;
            item.size = 8;
            items.push_back(item);
        }
    }
    // Sets up the decoder anew for each call, so a second call shows whether changing an element
    // reached what later decoding uses.
    std::vector<PacketDataElement> decode() const {
        return FrameDecoder(items, types, states, converters).elements(data);
    }
};

} // namespace

// Changing a decoded element changes that element alone: neither the other
// elements of its item nor the copies made before.
TEST_F(DecodedElements, AChangedElementHasItsOwnFields) {
    const auto elements = decode();
    // The changes go to a copy, and the original is checked again after them.
    PacketDataElement changed = elements[0];
    EXPECT_EQ(changed, elements[0]);
    changed.name = "RENAMED";
    changed.state = "OFF";
    changed.physicalValue = 2.5;
    changed.descript = "changed";
    changed.array = {"1", "2"};
    EXPECT_EQ(changed.name, "RENAMED");
    EXPECT_EQ(changed.state, "OFF");
    EXPECT_EQ(changed.physicalValue, 2.5);
    EXPECT_EQ(changed.array, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(changed.type, "S"); // what was not changed reads as before
    EXPECT_EQ(changed.rawValue, 1);
    EXPECT_NE(changed, elements[0]);

    // Decoding once more must give the old values, or the change has leaked out of the element.
    const auto again = decode();
    EXPECT_EQ(again, elements);
    EXPECT_EQ(elements[0].name, "MODE");
    EXPECT_EQ(elements[0].state, "ON");
    EXPECT_FALSE(elements[0].physicalValue);
    EXPECT_TRUE(elements[0].array.empty());

    PacketDataElement copy = changed;
    // Changing the source after the copy was made must not reach the copy.
    changed.name = "AGAIN";
    EXPECT_EQ(copy.name, "RENAMED");
    PacketDataElement moved = std::move(copy);
    EXPECT_EQ(moved.name, "RENAMED");
    // Assigning to the element that was just moved from has to make it fully usable again.
    copy = moved;
    EXPECT_EQ(copy, moved);
}

// An element built member by member equals the decoded one it reads like.
TEST_F(DecodedElements, EqualityComparesWhatTheMembersRead) {
    const auto elements = decode();
    // Sets just what the decoded VOLT element reads: raw 5 becomes 1 + 2 * 5 = 11, and the item's
    // unit text "V" reads as volt. State, description and array stay unset on both sides.
    PacketDataElement built;
    built.instrument = InstrumentType::tavo;
    built.name = "VOLT";
    built.rawValue = 5;
    built.physicalValue = 11.0;
    built.unit = PacketItemUnit::volt;
    built.type = "E";
    built.bitPosition = 8;
    built.size = 8;
    EXPECT_EQ(built, elements[1]);
    EXPECT_EQ(built.description(), elements[1].description());
    // A difference in the unit alone is enough to make the two unequal.
    built.unit = PacketItemUnit::none;
    EXPECT_NE(built, elements[1]);
    EXPECT_EQ(elements[1].unit, PacketItemUnit::volt);
    EXPECT_EQ(PacketDataElement(), PacketDataElement());
    EXPECT_FALSE(PacketDataElement().state);
    EXPECT_EQ(PacketDataElement().name, "");
}

/*
 * Checks how one packet element is shown as table cells and how rows of such elements are filtered
 * and sorted. The helper sets only name, raw value and bit position, and each test adds the
 * optional fields it is about. filtered leaves the rows alone and returns indices, while sortRows
 * reorders the vector in place, so each later sort starts from the order the one before it left.
 */
#include <gtest/gtest.h>

#include "app/packetdata/PacketContent.hpp"

using namespace Corvale;

namespace {

PacketDataItem item(std::string name, int64_t raw, int64_t bitPosition) {
    PacketDataItem row;
    row.packetDataElement.name = std::move(name);
    row.packetDataElement.rawValue = raw;
    row.packetDataElement.bitPosition = bitPosition;
    return row;
}

} // namespace

TEST(PacketDataItem, ShowsItsCells) {
    auto row = item("temperature", 255, 21);
    // Bit 21 lies in byte 21 / 8 = 2, at bit 21 % 8 = 5, both counted from zero.
    EXPECT_EQ(row.bitNumber(), 5);
    EXPECT_EQ(row.byteNumber(), 2);
    EXPECT_EQ(row.size(), 0);
    EXPECT_FALSE(row.hasSize());
    EXPECT_EQ(row.hexValue(), "0xFF");
    EXPECT_EQ(row.valueText(), "255");
    EXPECT_EQ(row.description(), "");
    EXPECT_EQ(row.type(), "");
    // In full this would read 0x10000000A; the leading 1 is bit 32 and drops out.
    row.packetDataElement.rawValue = 0x1'0000'000A;
    EXPECT_EQ(row.hexValue(), "0xA"); // the low 32 bits
    row.packetDataElement.rawValue = 0;
    EXPECT_EQ(row.hexValue(), "0x0");

    // A state name before the physical value.
    auto stated = item("mode", 2, 0);
    stated.packetDataElement.physicalValue = 3.5;
    stated.packetDataElement.state = std::string("ON");
    EXPECT_EQ(stated.valueText(), "ON");
    // A physical value without a unit or channel: the raw value.
    auto plain = item("count", 7, 0);
    plain.packetDataElement.physicalValue = 3.5;
    EXPECT_EQ(plain.valueText(), "7");
}

TEST(PacketDataItem, ColoursOkayAndErrorItems) {
    struct Case {
        std::optional<std::string> type;
        std::optional<std::string> state;
        PacketDataItem::ValueColor color;
    };
    using C = PacketDataItem::ValueColor;
    // Type and state decide together: "ERR" gives red only with the two okay/error types, and
    // "errOkay" without a state counts as okay.
    const Case cases[] = {
        {"okayErr", "OK", C::green}, {"okayErr", "ERR", C::red}, {"errOkay", std::nullopt, C::green},
        {"errOkay", "ERR", C::red},  {"UINT", "ERR", C::label},  {std::nullopt, std::nullopt, C::label},
    };
    for (const auto& c : cases) {
        auto row = item("flag", 1, 0);
        row.packetDataElement.type = c.type;
        row.packetDataElement.state = c.state;
        EXPECT_EQ(row.valueColor(), c.color) << c.type.value_or("-") << " " << c.state.value_or("-");
    }
}

TEST(PacketContent, FiltersCaseSensitively) {
    const std::vector<PacketDataItem> rows{item("temperature", 1, 0), item("Temp2", 2, 8), item("volt", 3, 16)};
    // The result holds positions in rows: "Temp2" is at 1, and "temperature" fails on its small t.
    EXPECT_EQ(PacketContent::filtered(rows, "Temp"), std::vector<size_t>{1});
    EXPECT_EQ(PacketContent::filtered(rows, ""), (std::vector<size_t>{0, 1, 2}));
    EXPECT_TRUE(PacketContent::filtered(rows, "none").empty());
}

TEST(PacketContent, SortsRawValuesByValueAndTextsBytewise) {
    // By value 0x10 is 16 and belongs after 9, whereas as text "0x10" would come before "0x9".
    std::vector<PacketDataItem> rows{item("b", 0x10, 0), item("a", 0x9, 8), item("B", 0x9, 16)};
    PacketContent::sortRows(rows, {{PacketContent::Column::rawValue, true}});
    EXPECT_EQ(rows[0].hexValue(), "0x9");
    EXPECT_EQ(rows[1].hexValue(), "0x9");
    EXPECT_EQ(rows[2].hexValue(), "0x10");
    // Equal raw values keep their order; a second comparator orders them.
    EXPECT_EQ(rows[0].name(), "a");
    PacketContent::sortRows(rows, {{PacketContent::Column::rawValue, true}, {PacketContent::Column::name, true}});
    // Bytewise, upper-case B (0x42) comes before lower-case a (0x61), so the second comparator
    // reverses the two equal rows.
    EXPECT_EQ(rows[0].name(), "B");
    PacketContent::sortRows(rows, {{PacketContent::Column::name, false}});
    // false sorts downwards: b (0x62), a (0x61), B (0x42).
    EXPECT_EQ(rows[0].name(), "b");
    EXPECT_EQ(rows[2].name(), "B");
}

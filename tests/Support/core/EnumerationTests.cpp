/*
 * Checks that a table of enumerator, raw value and text can be searched from either side, for
 * integer and for string raw values.
 */
#include <gtest/gtest.h>

#include "Support/core/values/Enumeration.hpp"

namespace {
enum class Colour { red, green, blue };
enum class Mode { fast, slow };
} // namespace

template <>
struct Support::EnumTable<Colour> {
    // The raw values are neither consecutive nor equal to the positions: blue is at position 2 but
    // has raw value 1000, and an unlisted 8 gives no case.
    static constexpr std::array<EnumEntry<Colour, int>, 3> entries{
        {{Colour::red, -1, "Red"}, {Colour::green, 7, "Green"}, {Colour::blue, 1000, "Blue"}}};
};
template <>
struct Support::EnumTable<Mode> {
    static constexpr std::array<EnumEntry<Mode, std::string_view>, 2> entries{
        {{Mode::fast, "f", "Fast"}, {Mode::slow, "s", "Slow"}}};
};

TEST(Enumeration, RawValuesTextsAndCases) {
    EXPECT_EQ(Support::rawValue(Colour::blue), 1000);
    EXPECT_EQ(Support::text(Colour::green), "Green");
    EXPECT_EQ(Support::fromRaw<Colour>(7), Colour::green);
    EXPECT_FALSE(Support::fromRaw<Colour>(8));
    EXPECT_EQ(Support::fromRaw<Mode>(std::string_view("s")), Mode::slow);
    EXPECT_EQ(Support::fromText<Mode>("Fast"), Mode::fast);
    // Cases come in the table's order.
    EXPECT_EQ(Support::allCases<Colour>(), (std::vector{Colour::red, Colour::green, Colour::blue}));
}

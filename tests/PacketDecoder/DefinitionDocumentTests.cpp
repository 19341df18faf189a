/*
 * Fixes which texts the three number parsers accept. The whole text must be a number: blanks,
 * trailing characters and empty texts give an empty result, and so does an integer beyond 64 bits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"

using namespace PacketDecoder;

TEST(DefinitionNumbers, DecimalIntegers) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"8", 8}, {"+8", 8}, {"-1", -1}, {" 8", std::nullopt}, {"8 ", std::nullopt}, {"0x10", std::nullopt},
        {"8.0", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseDecimal(text), expected) << text;
}

// The prefix must be a lower-case 0x with digits after it, and a sign may follow it: 0x-1 is -1.
// 0x8000000000000000 is one more than INT64_MAX.
TEST(DefinitionNumbers, IntegersWithHexadecimalForm) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"0x1F", 31}, {"0x1a", 26}, {"26", 26}, {"+26", 26}, {"0x-1", -1}, {"-5", -5}, {"0X1A", std::nullopt},
        {" 26", std::nullopt}, {"26 ", std::nullopt}, {"0x", std::nullopt}, {"", std::nullopt},
        {"0x8000000000000000", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseInteger(std::string(text)), expected) << text;
    EXPECT_EQ(parseInteger(std::nullopt), std::nullopt);
}

TEST(DefinitionNumbers, FloatingPoint) {
    EXPECT_EQ(parseDouble("1e-3"), 0.001);
    EXPECT_EQ(parseDouble("-2.5"), -2.5);
    // Hexadecimal floating point: 1 times 2 to the power 3.
    EXPECT_EQ(parseDouble("0x1p3"), 8.0);
    EXPECT_TRUE(std::isinf(*parseDouble("inf")));
    for (const char* bad : {" 1.0", "1.0 ", "", "abc", "1.0x", "\t1"}) EXPECT_FALSE(parseDouble(bad)) << bad;
}

/*
 * Checks both directions between 64-bit integers and base 16 text. Reading covers the full signed
 * range and refuses everything else, whereas writing keeps just the low 32 bits, so the two are
 * inverse for values from 0 to 0xFFFFFFFF and not beyond.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "app/projectsetup/HexFormatter.hpp"

using namespace Corvale;

TEST(HexFormatter, ReadsSignedBase16Text) {
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    constexpr int64_t smallest = std::numeric_limits<int64_t>::min();
    // Case, leading zeros and one sign are accepted. The limits are tried on both sides:
    // 7FFFFFFFFFFFFFFF is the largest value, and one more overflows to no value instead of
    // wrapping. Prefixes, white space and a sign without digits give no value either.
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"+00fF", 255},
        {"-1", -1},
        {"1A", 26},
        {"FFFFFFFF", 0xFFFFFFFFLL},
        {"7FFFFFFFFFFFFFFF", largest},
        {"-8000000000000000", smallest},
        {"8000000000000000", std::nullopt},
        {"-8000000000000001", std::nullopt},
        {"10000000000000000", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"0x1F", std::nullopt},
        {" 1F", std::nullopt},
        {"1F\n", std::nullopt},
        {"+-1", std::nullopt},
        {"G", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexFormatter::value(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexFormatter, WritesTheLow32BitsAsEightDigits) {
    // Negative values appear as two's complement, so -1 is FFFFFFFF. 4294967297 is 2^32 + 1 and
    // keeps only its 1.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "00000000"},
        {255, "000000FF"},
        {-1, "FFFFFFFF"},
        {4294967297LL, "00000001"},
        {std::numeric_limits<int64_t>::min(), "00000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexFormatter::string(c.value), c.text) << c.value;
    }
    // Above 32 bits the text read back is another value.
    EXPECT_EQ(HexFormatter::value(HexFormatter::string(4294967297LL)), 1);
}

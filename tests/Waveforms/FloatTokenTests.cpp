/*
 * Runs parseFloatToken over a table of texts and compares the outcome with the table: accepted
 * texts must give the listed bit pattern, while empty, padded, partly numeric, hexadecimal and
 * overflowing texts must give no value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Waveforms/processing/FloatToken.hpp"

using Waveforms::parseFloatToken;

namespace {

// Expected bit patterns from numpy: np.float32(float(text)).view(np.uint32).
struct TokenCase {
    std::string_view text;
    std::optional<uint32_t> bits;
};

const TokenCase tokenCases[] = {
    {"1.5", 1069547520u},   {"2e-3", 990057071u},   {"-0.25", 3196059648u},        {"+4", 1082130432u},
    {"0.1", 1036831949u},   {"1e-05", 925353388u},  {"3.4028235e38", 2139095039u}, {"", std::nullopt},
    {"x", std::nullopt},    {"1.5x", std::nullopt}, {" 1.5", std::nullopt},        {"1.5 ", std::nullopt},
    {"1,5", std::nullopt},  {"0x10", std::nullopt}, {"+", std::nullopt},           {"+-1", std::nullopt},
    {"++1", std::nullopt},  {"-", std::nullopt},    {".", std::nullopt},           {"e5", std::nullopt},
    {"1e50", std::nullopt},
};

} // namespace

TEST(FloatToken, ReadsWholeDecimalAndExponentTokens) {
    for (const auto& c : tokenCases) {
        const auto value = parseFloatToken(c.text);
        ASSERT_EQ(value.has_value(), c.bits.has_value()) << '"' << c.text << '"';
        if (value) {
            // Comparing bits demands the exactly rounded float, which a tolerance would not: 1.5
            // has to give 1069547520, that is 0x3FC00000.
            EXPECT_EQ(std::bit_cast<uint32_t>(*value), *c.bits) << c.text;
        }
    }
}

/*
 * Checks how clock values are read from the text blocks of an accountability data product, then
 * printed and turned into instants. Each case puts a string into the start block, reads it as a
 * number and passes that number on to the text and to the instant. Unusable text has to end as 0,
 * and so as the reference instant itself.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "app/projectsetup/AdpTexts.hpp"

using namespace Corvale;
using Shardmill::AccountabilityDataProduct;

TEST(AdpTexts, SclkValuesAndTheirInstants) {
    // 2010-01-01T00:00:00 UTC, worked out by the C library.
    std::tm midnight{};
    // `tm_year` counts from 1900, so 110 is 2010, and the month left at zero is January. `timegm`
    // reads the fields as UTC whatever the local time zone.
    midnight.tm_year = 110;
    midnight.tm_mday = 1;
    const double reference = double(timegm(&midnight));
    EXPECT_EQ(AdpTexts::referenceInstant().timeIntervalSince1970(), reference);

    // The whole string has to be one finite number. "1e3" gives 1000, but a leading blank or a
    // trailing unit gives 0 instead of 12, and so do "nan" and "-inf", although C number parsing
    // knows them.
    const struct {
        const char* name;
        std::map<std::string, std::string> sclk;
        double value;
        const char* text;
    } cases[] = {
        {"a number", {{"acquired_start_sclk", "1000.5"}}, 1000.5, "1000.50000s"},
        {"a missing key", {{"other", "7"}}, 0, "0.00000s"},
        {"no number", {{"acquired_start_sclk", "soon"}}, 0, "0.00000s"},
        {"a leading blank", {{"acquired_start_sclk", " 12"}}, 0, "0.00000s"},
        {"a trailing unit", {{"acquired_start_sclk", "12s"}}, 0, "0.00000s"},
        {"an exponent", {{"acquired_start_sclk", "1e3"}}, 1000, "1000.00000s"},
        {"a sign", {{"acquired_start_sclk", "-2.25"}}, -2.25, "-2.25000s"},
        {"not a number", {{"acquired_start_sclk", "nan"}}, 0, "0.00000s"},
        {"an infinity", {{"acquired_start_sclk", "-inf"}}, 0, "0.00000s"},
    };
    for (const auto& c : cases) {
        AccountabilityDataProduct adp;
        adp.startSclk = c.sclk;
        const double value = AdpTexts::startSclk(adp);
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(AdpTexts::sclkText(value), c.text) << c.name;
        EXPECT_EQ(AdpTexts::instant(value).timeIntervalSince1970(), reference + c.value) << c.name;
    }
    // The start block holds just the end key, so its 5 must not be picked up as a start value.
    AccountabilityDataProduct adp;
    adp.startSclk = {{"acquired_end_sclk", "5"}};
    adp.endSclk = {{"acquired_end_sclk", "8"}};
    EXPECT_EQ(AdpTexts::startSclk(adp), 0) << "each block reads its own key";
    EXPECT_EQ(AdpTexts::endSclk(adp), 8);
}

TEST(AdpTexts, StatusTexts) {
    using S = AccountabilityDataProduct::Status;
    EXPECT_EQ(AdpTexts::statusText(S::complete), "COMPLETE");
    EXPECT_EQ(AdpTexts::statusText(S::incomplete), "INCOMPLETE");
    EXPECT_EQ(AdpTexts::statusText(S::partial), "PARTIAL");
}

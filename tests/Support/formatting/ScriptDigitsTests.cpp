/*
 * Checks the helpers that write numbers as superscript, subscript and power-of-ten text, the
 * functions that read single digits back, the cutting of file extensions and the styled runs of
 * AttributedText. The plain helpers swap in Unicode characters, while the attributed ones keep
 * ordinary digits and change font size and baseline. Input without a script form gives "?" for one
 * character and an empty string for a whole number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Support/formatting/AttributedText.hpp"
#include "Support/core/streams/FileNames.hpp"
#include "Support/formatting/ScriptDigits.hpp"

using namespace Support;

TEST(ScriptDigits, SuperscriptsAndSubscripts) {
    EXPECT_EQ(superscriptString(-12), "⁻¹²");
    EXPECT_EQ(superscriptString(0), "");
    EXPECT_EQ(superscriptString(4567890123), "⁴⁵⁶⁷⁸⁹⁰¹²³");
    // The magnitude of the smallest int64_t does not fit in int64_t, so simply negating the value
    // before taking its digits would overflow.
    EXPECT_EQ(superscriptString(std::numeric_limits<int64_t>::min()), "⁻⁹²²³³⁷²⁰³⁶⁸⁵⁴⁷⁷⁵⁸⁰⁸");
    EXPECT_EQ(subscriptString(10), "₁₀");
    EXPECT_EQ(subscriptString(0), "");
    EXPECT_EQ(subscriptString(-3), "");
    EXPECT_EQ(superscriptDigit(3), "³");
    EXPECT_EQ(superscriptDigit(10), "?");
    EXPECT_EQ(subscriptDigit(-1), "?");
    EXPECT_EQ(superscriptCharacter("."), "⋅");
    EXPECT_EQ(superscriptCharacter("x"), "?");
    // The format is applied first, giving "-1.5", and then its characters are replaced one by one,
    // the point included.
    EXPECT_EQ(superscriptString(-1.5f, "%.1f"), "⁻¹⋅⁵");
    EXPECT_EQ(powerOfTenText(0), "");
    EXPECT_EQ(powerOfTenText(1), "10");
    EXPECT_EQ(powerOfTenText(-20), "10⁻²⁰");
}

TEST(ScriptDigits, ReadsDigitsBack) {
    for (int d = 0; d <= 9; ++d) {
        EXPECT_EQ(superscriptDigitValue(superscriptDigit(d)), d);
        EXPECT_EQ(subscriptDigitValue(subscriptDigit(d)), d);
    }
    // U+2071 is the superscript letter i, which is read as a 1.
    EXPECT_EQ(superscriptDigitValue("\u2071"), 1);
    EXPECT_FALSE(superscriptDigitValue("3"));
    EXPECT_FALSE(subscriptDigitValue("³"));
}

TEST(FileNames, CutAtTheFirstDot) {
    EXPECT_EQ(nameWithoutExtension("run.tar.gz"), "run");
    EXPECT_EQ(nameWithoutExtension("README"), "README");
    EXPECT_EQ(fileNameWithoutExtension(std::filesystem::path("/data/run.tar.gz")), "run");
    // The path ends in a slash, so its filename() is empty; the name has to come from the last
    // directory.
    EXPECT_EQ(fileNameWithoutExtension(std::filesystem::path("/data/kernels/")), "kernels");
    EXPECT_EQ(fileNameWithoutExtension(std::nullopt), std::nullopt);
}

TEST(AttributedText, SubscriptAndPowerRuns) {
    const AttributedText::Color red{1, 0, 0, 1};
    auto text = subscriptedAttributedText("Fe", "2", "+", red, 13);
    ASSERT_EQ(text.runs.size(), 3u);
    EXPECT_EQ(text.string(), "Fe2+");
    EXPECT_EQ(text.runs[1].fontSize, 10); // round(9.75)
    EXPECT_DOUBLE_EQ(text.runs[1].baselineOffset, -13.0 / 3);
    EXPECT_EQ(text.runs[2].fontSize, 13);
    auto power = powerOfTenAttributedText(-3, red, 12);
    ASSERT_EQ(power.runs.size(), 2u);
    EXPECT_EQ(power.runs[1].text, "-3");
    EXPECT_EQ(power.runs[1].fontSize, 9);
    // The exponent is raised by half the font size, 12 / 2, and its size is 12 * 0.75 = 9.
    EXPECT_EQ(power.runs[1].baselineOffset, 6);
    EXPECT_EQ(powerOfTenAttributedText(1, red, 12).string(), "10");
    EXPECT_TRUE(powerOfTenAttributedText(0, red, 12).runs.empty());
}

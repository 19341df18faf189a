#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "spice/SpiceValueFormat.hpp"

namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* text;
    bool valid;
};

// Patterns of one floating-point conversion print as printf would; every
// other pattern, including those that would read an argument that is not
// there or write through one, prints as "%.1f".
const FormatCase cases[] = {
    {"%.1f", 2.5, "2.5", true},
    {"%8.3e", 2500.0, "2.500e+03", true},
    {"%.2f km", 2.5, "2.50 km", true},
    {"%5.1f%%", 12.34, " 12.3%", true},
    {"%-7.2f|", 1.0, "1.00   |", true},
    {"%+.1E", 1234.0, "+1.2E+03", true},
    {"%08.2f", -3.14159, "-0003.14", true},
    {"%g", 0.0001, "0.0001", true},
    {"%#.3G", 2.0, "2.00", true},
    {"%f", 1.5, "1.500000", true},
    {"%.f", 2.6, "3", true},
    {"%s", 2.5, "2.5", false},
    {"%n", 2.5, "2.5", false},
    {"%f %f", 2.5, "2.5", false},
    {"%d", 2.5, "2.5", false},
    {"%ld", 2.5, "2.5", false},
    {"%a", 2.5, "2.5", false},
    {"%*f", 2.5, "2.5", false},
    {"%123f", 2.5, "2.5", false},
    {"%.123f", 2.5, "2.5", false},
    {"km", 2.5, "2.5", false},
    {"%", 2.5, "2.5", false},
    {"", 2.5, "2.5", false},
    {"%%", 2.5, "2.5", false},
};

TEST(SpiceValueFormat, PrintsOneFloatingConversionOrFallsBack) {
    for (const auto& c : cases) {
        EXPECT_EQ(Spice::isValueFormat(c.format), c.valid) << c.format;
        EXPECT_EQ(Spice::formattedValue(c.format, c.value), c.text) << c.format;
    }
}

// Every valid pattern against the C library's own printing of it, with
// non-finite values and numbers that round up to the next power of ten.
TEST(SpiceValueFormat, PrintsAsTheCLibraryDoes) {
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "#0", " 0", "-#"};
    const char* widths[] = {"", "1", "8", "12"};
    const char* precisions[] = {"", ".", ".0", ".1", ".3", ".12"};
    const double values[] = {0.0, -0.0, 2.5, -3.14159, 1e-5, 0.0001, 9.9999995, 0.000099999995, 100000, 1e6,
                             123456789.0, 1e300, INFINITY, -INFINITY, NAN};
    for (const auto* f : flags)
        for (const auto* w : widths)
            for (const auto* p : precisions)
                for (const char type : std::string("feEgG"))
                    for (const double v : values) {
                        const std::string format = std::string("d = %") + f + w + p + type + " km";
                        char expected[512];
                        std::snprintf(expected, sizeof expected, format.c_str(), v);
                        EXPECT_EQ(Spice::formattedValue(format, v), expected) << format << " of " << v;
                    }
}

// The distance texts of the catalogue: value ÷ unit in the pattern.
TEST(SpiceValueFormat, ScaledDistances) {
    EXPECT_EQ(Spice::formattedValue("%.1f", 2500.0 / 1000.0) + " km", "2.5 km");
    EXPECT_EQ(Spice::formattedValue("%.1f", 120660.0 / 60330.0) + " RS", "2.0 RS");
}

TEST(SpiceValueFormat, DecimalPointWhateverTheLocale) {
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!set) set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(Spice::formattedValue("%.2f", 2.5), "2.50");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

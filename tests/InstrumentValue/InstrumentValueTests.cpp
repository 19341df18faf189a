/*
 * Checks how a reading becomes display text. The formatter supplies a scale, a number of digits
 * and a unit, but the value type decides first whether the double, the raw value, the flag or the
 * string is shown at all. Later tests cover the raw numbers behind the two enumerations and the
 * shortest text for a double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "InstrumentValue/InstrumentValue.hpp"

using namespace InstrumentValue;
using IV = InstrumentValue::InstrumentValue;
using F = InstrumentValueFormatter;
using T = InstrumentValueType;

namespace {
// The raw value is fixed at 42, so that text in a result shows the double was ignored.
IV reading(T type, std::optional<double> value, F formatter) {
    return IV(type, 42, "RAW", std::nullopt, value, std::nullopt, std::nullopt, formatter);
}
} // namespace

TEST(InstrumentValue, ValueTexts) {
    struct Case {
        T type;
        std::optional<double> value;
        F formatter;
        const char* text;
    };
    // The double is multiplied by the formatter's scale before rounding: 2.5e-6 with microAmpere
    // is 2.5e-6 * 1e6 = 2.5, shown as 2.5µA. 21.25 is exact in binary, so its tie goes to the even
    // digit and gives 21.2. A missing double or the none formatter gives empty text.
    const Case cases[] = {
        {T::voltage, 12.345, F::lowVoltage, "12.35V"},
        {T::voltage, 12.345, F::highVoltage, "12V"},
        {T::current, 2.5e-6, F::microAmpere, "2.5µA"},
        {T::current, 0.0123, F::milliAmpere, "12mA"},
        {T::current, 1.5, F::ampere, "1.50A"},
        {T::value, 3e-15, F::femtoCoulomb, "3fC"},
        {T::value, 4.2e-12, F::picoCoulomb, "4.20pC"},
        {T::value, 1500, F::kilogram, "1.500e+03kg"},
        {T::temperature, 21.25, F::celsius, "21.2\u00BAC"},
        {T::timeInterval, 0.5, F::timeInterval, "0.500s"},
        {T::value, 7.6e-9, F::nanometer, "8nm"},
        {T::value, 1.234e-6, F::micrometer, "1.23µm"},
        {T::value, 12.34, F::kilometerPerSecond, "12.3km/s"},
        {T::value, 45, F::degree, "45.0\u00BA"},
        {T::value, 2.5, F::value, "2.5"},
        {T::value, 1, F::value, "1.0"},
        {T::temperature, std::nullopt, F::celsius, ""},
        {T::voltage, 3, F::none, ""},
        // Types that show the raw value, whatever their double.
        {T::string, 3, F::lowVoltage, "42"},
        {T::charge, 3, F::picoCoulomb, "42"},
        {T::none, 3, F::value, "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(reading(c.type, c.value, c.formatter).valueText(), c.text) << c.text;
}

TEST(InstrumentValue, FlagStateStringAndNames) {
    IV flag(T::flag, 1, "FLAG", std::nullopt, std::nullopt, std::nullopt, std::nullopt, F::none);
    // The raw value is 1, yet the text is N: only boolValue counts, and an unset one reads like
    // false.
    EXPECT_EQ(flag.valueText(), "N");
    flag.boolValue = true;
    EXPECT_EQ(flag.valueText(), "Y");
    flag.boolValue = false;
    EXPECT_EQ(flag.valueText(), "N");
    IV state(T::state, 1, "MODE", "Mode", std::nullopt, std::nullopt, std::nullopt, F::none);
    EXPECT_EQ(state.valueText(), "?");
    state.stringValue = "SCIENCE";
    EXPECT_EQ(state.valueText(), "SCIENCE");
    EXPECT_EQ(state.displayName(), "Mode");
    IV text(T::string, 7, "TXT", std::nullopt, std::nullopt, "seven", std::nullopt, F::none);
    // A string type shows its raw value even when stringValue is set, unlike a state.
    EXPECT_EQ(text.valueText(), "7");
    EXPECT_EQ(text.displayName(), "TXT");
}

TEST(InstrumentValue, RawValuesAndScales) {
    EXPECT_EQ(Support::rawValue(T::none), 1000);
    EXPECT_EQ(Support::rawValue(F::ampere), 11);
    EXPECT_EQ(Support::rawValue(F::milliAmpere), 12);
    // Listing order is not raw order: milliAmpere (12) stands before ampere (11), so a list
    // position must not be used as a raw value.
    EXPECT_EQ(Support::allCases<F>()[4], F::milliAmpere);
    EXPECT_EQ(Support::allCases<F>()[5], F::ampere);
    EXPECT_FALSE(Support::fromRaw<F>(int64_t{13}));
    EXPECT_FALSE(Support::fromRaw<T>(int64_t{11}));
    EXPECT_EQ(scale(F::microAmpere), 1e6);
    EXPECT_EQ(unit(F::celsius), "\u00BAC");
    EXPECT_EQ(unit(F::value), "");
    EXPECT_EQ(scale(F::kilometerPerSecond), 1);
    EXPECT_EQ(format(F::lowVoltage, std::nullopt), "");
}

TEST(InstrumentValue, ShortestText) {
    struct Case {
        double value;
        const char* text;
    };
    // The text has just enough digits to identify the double. Without an exponent it keeps at
    // least one decimal, so 1 gives 1.0; with one it does not, so 0.00001 gives 1e-05. 1e16 is
    // still written out, while 1.5e20 is not.
    const Case cases[] = {
        {2.5, "2.5"},        {1, "1.0"},          {-0.0, "-0.0"},       {0.1, "0.1"},
        {0.0001, "0.0001"},  {0.00001, "1e-05"},  {1.5e-7, "1.5e-07"},  {123456.789, "123456.789"},
        {1e16, "10000000000000000.0"}, {1.5e20, "1.5e+20"}, {1e300, "1e+300"}, {-2.25e-300, "-2.25e-300"},
        {0.30000000000000004, "0.30000000000000004"}, {NAN, "nan"}, {-INFINITY, "-inf"},
    };
    // Comparing texts rather than numbers lets the NaN case match and keeps -0.0 distinct from
    // 0.0.
    for (const auto& c : cases) EXPECT_EQ(shortestText(c.value), c.text) << c.text;
}

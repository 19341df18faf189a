/*
 * Checks that a measurement passes through JSON with its value, unit symbol and linear converter,
 * and that units without a usable converter are refused.
 */
#include <gtest/gtest.h>

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace CustomUnits;

TEST(MeasurementCoding, ValueSymbolAndConverter) {
    const auto json = Support::JSONEncoder().encode(kilometersPerSecond(2.5));
    // The encoder escapes the slash of the symbol, and whole numbers are written without a decimal
    // point.
    EXPECT_EQ(json, R"({"value":2.5,"unit":{"symbol":"km\/s","converter":{"coefficient":1000,"constant":0}}})");
    auto back = Support::JSONDecoder().decode<Measurement<UnitSpeed>>(json);
    EXPECT_EQ(back.value, 2.5);
    EXPECT_TRUE(sameUnit(back.unit, UnitSpeed::kilometersPerSecond()));
    EXPECT_EQ(back.converted(UnitSpeed::metersPerSecond()).value, 2500);

    auto celsius = Support::JSONDecoder().decode<Measurement<UnitTemperature>>(
        R"({"value":0,"unit":{"symbol":"°C","converter":{"coefficient":1,"constant":273.15}}})");
    // In the base unit the value is 0 * 1 + 273.15 = 273.15.
    EXPECT_DOUBLE_EQ(celsius.converted(UnitTemperature::kelvin()).value, 273.15);
}

TEST(MeasurementCoding, RefusesUnitsThatCannotConvert) {
    // In turn: a coefficient of 0, which cannot be inverted, a missing converter, and a missing
    // unit.
    for (const char* json : {R"({"value":1,"unit":{"symbol":"x","converter":{"coefficient":0,"constant":0}}})",
                             R"({"value":1,"unit":{"symbol":"x"}})", R"({"value":1})"}) {
        EXPECT_THROW((void)Support::JSONDecoder().decode<Measurement<UnitMass>>(json), Support::DecodingError) << json;
    }
}

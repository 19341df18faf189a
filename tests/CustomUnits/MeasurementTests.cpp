/*
 * Covers the units, the measurements built on them, and the products and quotients that tie three
 * kinds of unit together. Named units are shared objects handed out by pointer, so the cases keep
 * two questions apart: whether two handles are the same object, and whether two units mean the
 * same. Arithmetic between kinds goes through a triple of units, into which the operands are
 * converted before multiplying or dividing.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitProduct.hpp"
#include "CustomUnits/units/Units.hpp"

using namespace CustomUnits;

TEST(Units, Conversions) {
    // EXPECT_EQ asks for the exact double. The conversions checked with EXPECT_DOUBLE_EQ or
    // EXPECT_NEAR may carry rounding error.
    EXPECT_EQ(Measurement<UnitDuration>(1, UnitDuration::days()).converted(UnitDuration::seconds()).value, 86400);
    EXPECT_EQ(Measurement<UnitDensity>(1, UnitDensity::gramsPerCubicCentimeter()).converted(UnitDensity::baseUnit()).value, 1000);
    EXPECT_EQ(Measurement<UnitRate>(1, UnitRate::perMinute()).converted(UnitRate::perSecond()).value, 1.0 / 60);
    EXPECT_EQ(Measurement<UnitNumberDensity>(1, UnitNumberDensity::perCubicCentimeter()).converted(UnitNumberDensity::perCubicMeter()).value, 1e6);
    // 5 krad is 5000 rad, and at 100 rad to the gray that is 50 Gy.
    EXPECT_DOUBLE_EQ(Measurement<UnitRadiationDose>(5, UnitRadiationDose::kilorads()).converted(UnitRadiationDose::grays()).value, 50);
    EXPECT_DOUBLE_EQ(Measurement<UnitRadiationDose>(100, UnitRadiationDose::rads()).converted(UnitRadiationDose::grays()).value, 1);
    EXPECT_EQ(Measurement<UnitLength>(1, UnitLength::saturnRadii()).converted(UnitLength::meters()).value, 60330000);
    EXPECT_EQ(Measurement<UnitLength>(1, UnitLength::jupiterRadii()).converted(UnitLength::meters()).value, 71398000);
    EXPECT_EQ(UnitEnergy::joulesPerElectronVolt(), 1.6021766208e-19);
    EXPECT_EQ(Measurement<UnitEnergy>(1, UnitEnergy::megaelectronVolts()).converted(UnitEnergy::joules()).value, 1.6021766208e-13);
    EXPECT_EQ(Measurement<UnitMolarEnergy>(2, UnitMolarEnergy::electronVolts()).converted(UnitMolarEnergy::joulesPerMole()).value, 2 * 96485.0);
    EXPECT_DOUBLE_EQ(Measurement<UnitTemperature>(0, UnitTemperature::celsius()).converted(UnitTemperature::kelvin()).value, 273.15);
    // Subtracting 273.15 from 300 leaves a small rounding error, so a tolerance is needed.
    EXPECT_NEAR(Measurement<UnitTemperature>(300, UnitTemperature::kelvin()).converted(UnitTemperature::celsius()).value, 26.85, 1e-12);
    EXPECT_EQ(UnitNumber::count()->symbol(), "");
    // The escapes fix the exact characters: U+00B5 is the micro sign, which looks like the Greek
    // letter mu but does not compare equal to it.
    EXPECT_EQ(UnitElectricalResistivity::microohmMeters()->symbol(), "\u00B5\u03A9\u2219m");
    EXPECT_EQ(UnitNumberDensity::perCubicMeter()->symbol(), "m\u207B\u00B3");
}

TEST(Units, NamedUnitsAreMadeOnceAndCompareByKindSymbolAndConverter) {
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed; all are joined before the elements are read.
    std::vector<const UnitEnergy*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = UnitEnergy::teraelectronVolts().get(); });
    for (auto& t : threads) t.join();
    // Every thread must have received the same object, even if several asked for it at the same
    // moment.
    for (auto* unit : seen) EXPECT_EQ(unit, seen[0]);

    // Separate objects with the same symbol and factor are equal units.
    EXPECT_NE(UnitDuration::millisecond(), UnitDuration::milliseconds());
    // Comparing the handles compares pointers, while sameUnit looks at the units behind them.
    EXPECT_TRUE(sameUnit(UnitDuration::millisecond(), UnitDuration::milliseconds()));
    // The same symbol in another kind is another unit.
    EXPECT_FALSE(*UnitEnergy::electronVolts() == *UnitMolarEnergy::electronVolts());
    EXPECT_FALSE(sameUnit(UnitDuration::minutes(), UnitDuration::seconds()));
}

TEST(Units, Constructors) {
    EXPECT_EQ(zeroKilometersPerSecond().unit->symbol(), "km/s");
    EXPECT_EQ(zeroKilometersPerSecond().value, 0);
    EXPECT_EQ(zeroMolarHeatCapacity().unit->symbol(), "kJ/mol\u2219K");
    EXPECT_EQ(molarHeatCapacity(3).unit->symbol(), "J/mol\u2219K");
    // The constructors hand out the shared named unit, so even the pointers are equal.
    EXPECT_EQ(days(2).unit, UnitDuration::days());
    EXPECT_EQ(defaultDensity(), density(3200));
    EXPECT_EQ(highDensity().value, 21400);
    EXPECT_EQ(electronVolts(1).unit, UnitEnergy::electronVolts());
    // Measurements are compared by the quantity they stand for, not by number and symbol.
    EXPECT_EQ(Measurement<UnitLength>(1, UnitLength::kilometers()), meters(1000));
    EXPECT_EQ(coulombs(1.0 / 3).floatValue(), 1.0f / 3);
}

TEST(UnitProduct, ProductAndQuotientsUseTheCanonicalTriple) {
    // The speed is first converted to m/s: 2000 * 3 = 6000, in metres. Multiplying 2 by 3 directly
    // would give 6.
    auto distance = product<UnitLength>(kilometersPerSecond(2), seconds(3));
    EXPECT_EQ(distance.value, 6000);
    EXPECT_EQ(distance.unit, UnitLength::meters());
    auto speed = quotient(meters(6000), seconds(3));
    EXPECT_EQ(speed.value, 2000);
    EXPECT_EQ(speed.unit, UnitSpeed::metersPerSecond());
    // Dividing a length by a speed gives a duration: 6 km becomes 6000 m, and 6000 / 2000 = 3 s.
    auto time = quotient(kilometers(6), metersPerSecond(2000));
    EXPECT_EQ(time.value, 3);
    EXPECT_EQ(time.unit, UnitDuration::seconds());

    auto preferred = triple<UnitLength>(UnitSpeed::kilometersPerSecond(), UnitDuration::seconds());
    EXPECT_EQ(preferred.factor1, UnitSpeed::kilometersPerSecond());
    // Miles per hour with seconds is not a combination that is kept, so m/s takes its place; km/s
    // with seconds was kept as it is.
    auto canonical = triple<UnitLength>(UnitSpeed::milesPerHour(), UnitDuration::seconds());
    EXPECT_EQ(canonical.factor1, UnitSpeed::metersPerSecond());
    // The triple can also be asked for with the length and one factor. For metres and seconds it
    // names km/s, although the quotient of the same two units above comes out in m/s.
    EXPECT_EQ(triple<UnitLength>(UnitLength::meters(), UnitDuration::seconds()).factor1, UnitSpeed::kilometersPerSecond());
    EXPECT_EQ(triple<UnitLength>(UnitLength::kilometers(), UnitSpeed::metersPerSecond()).factor1, UnitSpeed::metersPerSecond());
}

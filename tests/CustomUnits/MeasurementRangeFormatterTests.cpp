/*
 * Checks the formatters that write a value with its uncertainty, as in "(2.5±0.3)pC". They take a
 * vector with the value first and the uncertainty second, choose the unit from the value, convert
 * the uncertainty to it and write both with the same number of decimals. Some ranges use whole
 * numbers instead of the set decimals, and the cases reuse one formatter to show that this does
 * not carry over to the next value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CustomUnits/ranges/ElectricChargeRangeMeasurementFormatter.hpp"
#include "CustomUnits/ranges/ElectricPotentialRangeMeasurementFormatter.hpp"
#include "CustomUnits/ranges/EnergyRangeMeasurementFormatter.hpp"
#include "CustomUnits/ranges/MassRangeMeasurementFormatter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "CustomUnits/ranges/RadiusRangeMeasurementFormatter.hpp"
#include "CustomUnits/ranges/SpeedRangeMeasurementFormatter.hpp"

using namespace CustomUnits;

namespace {
Measurement<UnitElectricCharge> pC(double v) { return {v, UnitElectricCharge::picocoulombs()}; }
std::vector<Measurement<UnitEnergy>> eV(double value, double uncertainty) {
    return {electronVolts(value), electronVolts(uncertainty)};
}
std::vector<Measurement<UnitMass>> kg(double value, double uncertainty) {
    return {kilograms(value), kilograms(uncertainty)};
}
} // namespace

TEST(MeasurementRangeFormatter, WritesValueAndUncertaintyWithFixedDecimals) {
    EXPECT_EQ(MeasurementRangeFormatter(1).string(std::vector{pC(2.5), pC(0.3)}), "(2.5±0.3)pC");
    MeasurementRangeFormatter three(3);
    EXPECT_EQ(three.string(std::vector{pC(2.5), pC(0.3)}), "(2.500±0.300)pC");
    three.setFractionDigits(0);
    // With no decimals 2.5 goes to the even neighbour 2, and 0.3 becomes 0.
    EXPECT_EQ(three.string(std::vector{pC(2.5), pC(0.3)}), "(2±0)pC");
    EXPECT_EQ(three.formatter().maximumFractionDigits(), 0);
    // Only the first two are written; fewer than two give nothing.
    EXPECT_EQ(MeasurementRangeFormatter(1).string(std::vector{pC(1), pC(0.5), pC(9)}), "(1.0±0.5)pC");
    EXPECT_EQ(MeasurementRangeFormatter(1).string(std::vector{pC(1)}), std::nullopt);
}

TEST(MeasurementRangeFormatter, Charge) {
    ElectricChargeRangeMeasurementFormatter formatter(2);
    // The value alone decides: 1e-13 C is 0.10 pC, so its uncertainty of 10 fC is written as 0.01
    // pC. At 9e-14 C both move to fC.
    EXPECT_EQ(formatter.string({coulombs(1e-13), coulombs(1e-14)}), "(0.10±0.01)pC");
    EXPECT_EQ(formatter.string({coulombs(9e-14), coulombs(1e-14)}), "(90.00±10.00)fC");
    EXPECT_EQ(formatter.string({coulombs(5e-12), coulombs(5e-14)}), "(5.00±0.05)pC");
    EXPECT_EQ(formatter.string({coulombs(std::nan("")), coulombs(0)}), "(NaN±0.00)µC");
}

TEST(MeasurementRangeFormatter, PotentialRadiusSpeed) {
    ElectricPotentialRangeMeasurementFormatter potential(1);
    EXPECT_EQ(potential.string({volts(0.05), volts(0.001)}), "(50.0±1.0)mV");
    // From 0.1 V on the text is in volts, where an uncertainty of 0.001 rounds to 0.0.
    EXPECT_EQ(potential.string({volts(0.1), volts(0.001)}), "(0.1±0.0)V");
    RadiusRangeMeasurementFormatter radius(2);
    // Nanometres are written as whole numbers although two decimals are set; the micrometres in
    // the next check use them.
    EXPECT_EQ(radius.string({meters(5e-7), meters(2e-8)}), "(500±20)nm");
    EXPECT_EQ(radius.string({meters(5e-4), meters(2e-5)}), "(500.00±20.00)µm");
    SpeedRangeMeasurementFormatter speed(1);
    EXPECT_EQ(speed.string({metersPerSecond(99.9), metersPerSecond(1)}), "(99.9±1.0)m/s");
    EXPECT_EQ(speed.string({metersPerSecond(100), metersPerSecond(1)}), "(0.1±0.0)km/s");
}

TEST(MeasurementRangeFormatter, EnergyWholeNumbersApplyToOneValueOnly) {
    EnergyRangeMeasurementFormatter formatter(2);
    EXPECT_EQ(formatter.string(eV(500, 12.3)), "(500±12)eV");
    // The next value gets the formatter's two decimals again.
    EXPECT_EQ(formatter.string(eV(5000, 120)), "(5.00±0.12)keV");
    // The whole-number text for 500 eV must not have changed the setting itself.
    EXPECT_EQ(formatter.fractionDigits(), 2);
    EXPECT_EQ(formatter.string(eV(5e5, 2e4)), "(500±20)keV");
    EXPECT_EQ(formatter.string(eV(2e12, 1e11)), "(2.00±0.10)TeV");
    // Above the TeV range joules are used: 2e15 eV is about 3.2e-4 J, which two decimals show as
    // 0.00.
    EXPECT_EQ(formatter.string(eV(2e15, 1e14)), "(0.00±0.00)J");
}

TEST(MeasurementRangeFormatter, Mass) {
    MassRangeMeasurementFormatter formatter(2);
    // Both numbers share the exponent of the value, so 1.2e-20 appears as 1.2 and not with a power
    // of its own. One decimal is written here, not the two that were set.
    EXPECT_EQ(formatter.string(kg(5.0e-20, 1.2e-20)), "(5.0±1.2)∙10⁻²⁰kg");
    // Zero has no exponent to put in front, and gives "NaN" whatever the uncertainty.
    EXPECT_EQ(formatter.string(kg(0, 1e-20)), "NaN");
    EXPECT_EQ(formatter.string(kg(5e-18, 1e-19)), "(5.00±0.10)fg");
    EXPECT_EQ(formatter.string(kg(5e-16, 1e-17)), "(500±10)fg");
    EXPECT_EQ(formatter.string(kg(5e-10, 1e-11)), "(500±10)ng");
    EXPECT_EQ(formatter.string(kg(2, 0.25)), "(2.00±0.25)kg");
    // An uncertainty given in another unit is written on the value's scale.
    EXPECT_EQ(formatter.string({kilograms(5.0e-20), Measurement<UnitMass>(0.012, UnitMass::femtograms())}),
              "(5.0±1.2)∙10⁻²⁰kg");
}

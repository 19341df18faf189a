/*
 * Pins down the exact text each measurement formatter writes, mostly through expectTexts, which
 * runs one formatter over a table of measurements and expected strings. A formatter picks a unit
 * from the size of the value, converts, and only then rounds, so the tables concentrate on values
 * next to a change of unit and on zero, negative, very large and NaN input. Several cases reuse
 * one formatter for many values, which also shows that no value leaves settings behind for the
 * next. The last case goes the other way and reads a number from text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/formatters/ElectricChargeMeasurementFormatter.hpp"
#include "CustomUnits/formatters/ElectricCurrentMeasurementFormatter.hpp"
#include "CustomUnits/formatters/ElectricPotentialMeasurementFormatter.hpp"
#include "CustomUnits/formatters/EnergyMeasurementFormatter.hpp"
#include "CustomUnits/formatters/LengthMeasurementFormatter.hpp"
#include "CustomUnits/formatters/MassMeasurementFormatter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "CustomUnits/formatters/MolarEnergyMeasurementFormatter.hpp"
#include "CustomUnits/formatters/MolarSusceptibilityMeasurementFormatter.hpp"
#include "CustomUnits/formatters/MolarityMeasurementFormatter.hpp"
#include "CustomUnits/formatters/NumberDensityMeasurementFormatter.hpp"
#include "CustomUnits/formatters/RadiationDoseMeasurementFormatter.hpp"
#include "CustomUnits/formatters/RadiusMeasurementFormatter.hpp"
#include "CustomUnits/formatters/RateMeasurementFormatter.hpp"
#include "CustomUnits/formatters/ResistivityMeasurementFormatter.hpp"
#include "CustomUnits/formatters/SpeedMeasurementFormatter.hpp"
#include "CustomUnits/formatters/TimeMeasurementFormatter.hpp"

using namespace CustomUnits;

namespace {
// Callers have to name both template arguments: Kind cannot be deduced from the nested braces of
// the table, and it can only be given after Formatter.
template <typename Formatter, typename Kind>
void expectTexts(const Formatter& formatter, std::initializer_list<std::pair<Measurement<Kind>, const char*>> cases) {
    for (const auto& [measurement, text] : cases)
        EXPECT_EQ(formatter.string(measurement), text) << measurement.value << " " << measurement.unit->symbol();
}
const double notANumber = std::nan("");
} // namespace

TEST(MeasurementFormatter, SharedConfiguration) {
    CustomMeasurementFormatter formatter;
    EXPECT_EQ(formatter.unitStyle(), MeasurementFormatter::UnitStyle::shortStyle);
    EXPECT_EQ(formatter.unitOptions(), MeasurementFormatter::UnitOptions::providedUnit);
    EXPECT_EQ(formatter.locale(), "EN_CA");
    EXPECT_EQ(formatter.numberFormatter().locale(), "EN_CA");
    EXPECT_TRUE(formatter.numberFormatter().usesSignificantDigits());
    EXPECT_EQ(formatter.numberFormatter().maximumSignificantDigits(), 1);
    EXPECT_EQ(EnergyMeasurementFormatter().numberFormatter().maximumSignificantDigits(), 2);
    // The platform writing: number then symbol, in the unit carried.
    EXPECT_EQ(LengthMeasurementFormatter().string(kilometers(12.34)), "12km");
    // The symbol of a count is empty, so only the number remains.
    EXPECT_EQ(formatter.string(count(7)), "7");
}

TEST(MeasurementFormatter, Charge) {
    // The unit is chosen before rounding: 9.99e-14 C is written in fC and 99.9 then becomes 100fC,
    // while 1e-13 C is already 0.1pC. The sign does not affect the choice here, zero is written in
    // fC, and 0.01 C stays in µC as 10000µC.
    expectTexts<ElectricChargeMeasurementFormatter, UnitElectricCharge>(
        ElectricChargeMeasurementFormatter(2),
        {{coulombs(3.2e-14), "32fC"}, {coulombs(4.5e-12), "4.5pC"}, {coulombs(2e-9), "2nC"},
         {coulombs(0.01), "10000µC"}, {coulombs(1e-13), "0.1pC"}, {coulombs(9.99e-14), "100fC"},
         {coulombs(-5e-12), "-5pC"}, {coulombs(0), "0fC"}, {coulombs(notANumber), "NaNµC"}});
    EXPECT_EQ(ElectricChargeMeasurementFormatter(3).string(coulombs(1.2345e-12)), "1.23pC");
    // With no argument one significant digit is kept, and 4.5 lies exactly between 4 and 5.
    EXPECT_EQ(ElectricChargeMeasurementFormatter().string(coulombs(4.5e-12)), "4pC"); // half-even
}

TEST(MeasurementFormatter, CurrentAndPotential) {
    ElectricCurrentMeasurementFormatter current;
    // Amperes start at 0.1. Just below, 0.0999 A is 99.9 mA and rounds to 100mA.
    expectTexts<ElectricCurrentMeasurementFormatter, UnitElectricCurrent>(
        current, {{amperes(0.1), "0.1A"}, {amperes(0.0999), "100mA"}, {amperes(5e-11), "50pA"},
                  {amperes(3e-8), "30nA"}, {amperes(2e-5), "20µA"}, {amperes(notANumber), "NaNA"}});

    ElectricPotentialMeasurementFormatter potential;
    // With four digits the table can tell bands that use the digits from bands that write whole
    // numbers: 5.1234 mV gives 5.123mV, but 51.2345 mV gives 51mV and 123.456 V gives 123V.
    potential.numberFormatter().setMaximumSignificantDigits(4);
    expectTexts<ElectricPotentialMeasurementFormatter, UnitElectricPotentialDifference>(
        potential, {{volts(0.005), "5mV"}, {volts(0.0051234), "5.123mV"}, {volts(0.0512345), "51mV"},
                    {volts(5), "5V"}, {volts(123.456), "123V"}, {volts(2e7), "20MV"}, {volts(5e-6), "5µV"},
                    {volts(1.23456e-4), "123µV"}, {volts(1234.5), "1.234kV"}, {volts(notANumber), "NaNV"}});
    // Each value on its own: a value in a whole-number band leaves the formatter as it was.
    EXPECT_EQ(potential.string(volts(0.0512345)), "51mV");
    EXPECT_EQ(potential.string(volts(0.0051234)), "5.123mV");
    // The whole-number bands must not leave a limit on fraction digits behind, or 5.123mV would
    // lose its decimals on the next call.
    EXPECT_FALSE(potential.numberFormatter().maximumFractionDigits());
}

TEST(MeasurementFormatter, Energy) {
    // This variable hides the function of the same name, which is why the table writes
    // CustomUnits::electronVolts.
    EnergyMeasurementFormatter electronVolts;
    // Larger units begin below 1: 250000 eV is 0.25MeV. Beyond the TeV range the text changes to
    // joules: 1e15 eV is about 1.6e-4 J, written 0.00016J.
    expectTexts<EnergyMeasurementFormatter, UnitEnergy>(
        electronVolts, {{CustomUnits::electronVolts(50), "50eV"}, {CustomUnits::electronVolts(50000), "50keV"},
                        {CustomUnits::electronVolts(250000), "0.25MeV"}, {CustomUnits::electronVolts(9.5e11), "0.95TeV"},
                        {CustomUnits::electronVolts(1e15), "0.00016J"}, {joules(notANumber), "NaNJ"}});
    // 1 J is 1/3600 Wh, about 0.28 mWh. A negative value is not scaled by its magnitude in this
    // style: -1 J is written in kWh, as -0.00000028kWh.
    EnergyMeasurementFormatter wattHours(EnergyMeasurementFormatter::Style::wattHours);
    expectTexts<EnergyMeasurementFormatter, UnitEnergy>(
        wattHours, {{joules(-1), "-0.00000028kWh"}, {joules(1), "0.28mWh"}, {joules(3600), "1Wh"},
                    {joules(7.2e6), "2kWh"}});
    // Here, too, a negative value stays in the plain unit, and so does 2e9 J, which lies above the
    // MJ range.
    EnergyMeasurementFormatter inJoules(3, EnergyMeasurementFormatter::Style::joules);
    expectTexts<EnergyMeasurementFormatter, UnitEnergy>(
        inJoules, {{joules(-5000), "-5000J"}, {joules(5000), "5kJ"}, {joules(2.5e6), "2.5MJ"}, {joules(2e9), "2000000000J"}});
    // One electron volt per particle is 96485 J/mol, so 192970 J/mol is 2eV.
    EXPECT_EQ(MolarEnergyMeasurementFormatter().string(Measurement<UnitMolarEnergy>(192970, UnitMolarEnergy::joulesPerMole())), "2eV");
    EXPECT_EQ(MolarEnergyMeasurementFormatter(MolarEnergyMeasurementFormatter::Style::joulesPerMol)
                  .string(Measurement<UnitMolarEnergy>(1, UnitMolarEnergy::kilojoulesPerMole())),
              "1000J/mol");
}

TEST(MeasurementFormatter, Mass) {
    // Zero gives a bare "NaN" without a unit, while a NaN value keeps its kg. Very small masses
    // are written as a power of ten in kg with two decimals; from the femtogram range on prefixes
    // take over, as 5e-18 kg is 5e-15 g, or 5fg.
    expectTexts<MassMeasurementFormatter, UnitMass>(
        MassMeasurementFormatter(),
        {{kilograms(0), "NaN"}, {kilograms(5e-20), "5.00∙10⁻²⁰kg"}, {kilograms(5e-19), "5.00∙10⁻¹⁹kg"},
         {kilograms(-5e-20), "-5.00∙10⁻²⁰kg"}, {kilograms(5e-18), "5fg"}, {kilograms(2.5e-14), "25pg"},
         {kilograms(0.5), "500g"}, {kilograms(2), "2kg"}, {kilograms(2000), "2∙10³kg"}, {kilograms(notANumber), "NaNkg"}});
}

TEST(MeasurementFormatter, PowerOfTenKinds) {
    NumberDensityMeasurementFormatter density;
    // A factor of 1 before the power is dropped: 1000 becomes 10³, not 1∙10³. 0.5 is written
    // plainly.
    expectTexts<NumberDensityMeasurementFormatter, UnitNumberDensity>(
        density, {{numberDensity(0.1), "10⁻¹m⁻³"}, {numberDensity(1000), "10³m⁻³"}, {numberDensity(0.5), "0.5m⁻³"},
                  {numberDensity(2500), "2.5∙10³m⁻³"}});
    // This name hides the function rate, hence the qualified calls below.
    RateMeasurementFormatter rate;
    // Slow rates move to a longer period: 0.1 per second is 6 per minute, and 1e-5 per second
    // times 86400 is 0.864, written 0.86d⁻¹. A rate of 0.5 per second stays in seconds.
    expectTexts<RateMeasurementFormatter, UnitRate>(
        rate, {{CustomUnits::rate(1.0 / 3600), "1h⁻¹"}, {CustomUnits::rate(0.5), "0.5s⁻¹"},
               {CustomUnits::rate(1e-5), "0.86d⁻¹"}, {CustomUnits::rate(0.1), "6min⁻¹"}, {CustomUnits::rate(5000), "5.0∙10³s⁻¹"}});
    // The result is in cm³/mol whatever unit came in: 0.2 m³/mol times 10⁶ is 200000cm³/mol. The
    // power form has its own dot character and a space before the unit, and the comparison depends
    // on both.
    expectTexts<MolarSusceptibilityMeasurementFormatter, UnitMolarMagneticSusceptibility>(
        MolarSusceptibilityMeasurementFormatter(),
        {{Measurement<UnitMolarMagneticSusceptibility>(4.2e-6, UnitMolarMagneticSusceptibility::cubicCentimetersPerMole()),
          "4.2⋅10⁻⁶ cm³/mol"},
         {Measurement<UnitMolarMagneticSusceptibility>(0.2, UnitMolarMagneticSusceptibility::cubicMetersPerMole()),
          "200000cm³/mol"}});
    // The mM text has a space before its unit and the M text has none.
    expectTexts<MolarityMeasurementFormatter, UnitMolarConcentration>(
        MolarityMeasurementFormatter(), {{molarConcentration(0.025), "25 mM"}, {molarConcentration(0.5), "0.5M"}});
}

TEST(MeasurementFormatter, DoseRadiusResistivitySpeedTime) {
    // One gray is 100 rad, so 20 Gy is 2000 rad, written 2krad, and 20000 Gy is 2Mrad.
    expectTexts<RadiationDoseMeasurementFormatter, UnitRadiationDose>(
        RadiationDoseMeasurementFormatter(),
        {{rads(500), "500rad"}, {grays(20), "2krad"}, {grays(20000), "2Mrad"}});
    expectTexts<RadiusMeasurementFormatter, UnitLength>(
        RadiusMeasurementFormatter(),
        {{meters(5e-7), "500nm"}, {meters(5e-4), "500µm"}, {meters(0.5), "500mm"}, {meters(2), "2m"}});
    // 1e11 lies above the GΩ range and is written out in Ω∙m.
    expectTexts<ResistivityMeasurementFormatter, UnitElectricalResistivity>(
        ResistivityMeasurementFormatter(),
        {{resistivity(1e11), "100000000000Ω∙m"}, {resistivity(notANumber), "NaNΩ∙m"}, {resistivity(50), "50Ω∙m"},
         {resistivity(5e-8), "50nΩ∙m"}, {resistivity(2e9), "2GΩ∙m"}});
    // 99.9 m/s stays in m/s and rounds to 100m/s; exactly 100 m/s is the first to be written in
    // km/s.
    expectTexts<SpeedMeasurementFormatter, UnitSpeed>(
        SpeedMeasurementFormatter(), {{metersPerSecond(99.9), "100m/s"}, {metersPerSecond(100), "0.1km/s"}});
    // The argument 1 gives one fixed decimal, so 12 km/s keeps its zero.
    expectTexts<SpeedMeasurementFormatter, UnitSpeed>(
        SpeedMeasurementFormatter(1), {{metersPerSecond(99.94), "99.9m/s"}, {kilometersPerSecond(12), "12.0km/s"}});
    // Minutes start at 90 s: 89.9 s is still written as 90s, 90 s as 1.5min. 1e100 s goes back to
    // seconds and needs room for 101 digits. The string built for that row lives until the call
    // has ended, so its c_str() pointer stays valid while the table is read.
    expectTexts<TimeMeasurementFormatter, UnitDuration>(
        TimeMeasurementFormatter(),
        {{seconds(90), "1.5min"}, {seconds(89.9), "90s"}, {seconds(129600), "1.5d"}, {seconds(5400), "1.5h"},
         {seconds(1e100), ("1" + std::string(100, '0') + "s").c_str()}, {seconds(5e-5), "50µs"}, {seconds(0.05), "50ms"}, {seconds(notANumber), "NaNs"}});
}

TEST(MeasurementFormatter, ReadsTheNumberBeforeTheFirstSpace) {
    CustomMeasurementFormatter formatter;
    EXPECT_EQ(formatter.value("12 fC"), 12);
    // Whatever follows the first space is ignored, the unit included, so no conversion takes
    // place.
    EXPECT_EQ(formatter.value("-2.5 keV extra"), -2.5);
    // Text without a leading number, or empty text, gives no value rather than zero.
    EXPECT_FALSE(formatter.value("fC"));
    EXPECT_FALSE(formatter.value(""));
    EXPECT_EQ(EnergyMeasurementFormatter().value("3 eV"), 3);
}

/*
 * Builds a measurement by pairing a number with one of the shared unit objects its kind makes on
 * first use, so repeated calls reuse the unit and only the measurement is new. The number is
 * stored as given: negative, infinite and NaN values pass through unchecked. The braced returns
 * rely on Measurement's constructor not being explicit. Where a function here and a static member
 * of a unit class share a name, the function gives a measurement and the member the bare unit.
 */
#include "CustomUnits/units/Measurement+Constructors.hpp"

namespace CustomUnits {

// The unit matters even for a zero: it decides what a number later assigned to .value means, here
// degrees.
Measurement<UnitAngle> zeroDegrees() { return {0, UnitAngle::degrees()}; }
Measurement<UnitAngle> degrees(double value) { return {value, UnitAngle::degrees()}; }
Measurement<UnitDensity> zeroDensity() { return {0, UnitDensity::kilogramsPerCubicMeter()}; }
// A figure in g/cm³ has to be multiplied by 1000 first: 2.7 g/cm³ is density(2700).
Measurement<UnitDensity> density(double value) { return {value, UnitDensity::kilogramsPerCubicMeter()}; }
Measurement<UnitDuration> zeroSeconds() { return {0, UnitDuration::seconds()}; }
Measurement<UnitDuration> seconds(double value) { return {value, UnitDuration::seconds()}; }
// The value stays in minutes: minutes(5) holds 5, and its base value is 5 × 60 = 300 s.
Measurement<UnitDuration> minutes(double value) { return {value, UnitDuration::minutes()}; }
// hours(1) == minutes(60) holds although the units differ, since both come to 3600 in the base
// unit.
Measurement<UnitDuration> hours(double value) { return {value, UnitDuration::hours()}; }
Measurement<UnitDuration> days(double value) { return {value, UnitDuration::days()}; }
Measurement<UnitElectricCharge> zeroCoulombs() { return {0, UnitElectricCharge::coulombs()}; }
// The argument is in whole coulombs, so a charge of 3 pC is coulombs(3e-12).
Measurement<UnitElectricCharge> coulombs(double value) { return {value, UnitElectricCharge::coulombs()}; }
Measurement<UnitElectricCurrent> zeroAmperes() { return {0, UnitElectricCurrent::amperes()}; }
Measurement<UnitElectricCurrent> amperes(double value) { return {value, UnitElectricCurrent::amperes()}; }
Measurement<UnitElectricPotentialDifference> zeroVolts() { return {0, UnitElectricPotentialDifference::volts()}; }
Measurement<UnitElectricPotentialDifference> volts(double value) { return {value, UnitElectricPotentialDifference::volts()}; }
Measurement<UnitElectricalResistivity> zeroResistivity() { return {0, UnitElectricalResistivity::ohmMeters()}; }
Measurement<UnitElectricalResistivity> resistivity(double value) { return {value, UnitElectricalResistivity::ohmMeters()}; }
Measurement<UnitEnergy> zeroJoules() { return {0, UnitEnergy::joules()}; }
Measurement<UnitEnergy> joules(double value) { return {value, UnitEnergy::joules()}; }
// Holds electronvolts, not joules, so code that reads .value from a UnitEnergy measurement must
// convert first unless it knows which function made it.
Measurement<UnitEnergy> electronVolts(double value) { return {value, UnitEnergy::electronVolts()}; }
Measurement<UnitEnergyDensity> zeroEnergyDensity() { return {0, UnitEnergyDensity::joulesPerSquareMeter()}; }
Measurement<UnitEnergyDensity> energyDensity(double value) { return {value, UnitEnergyDensity::joulesPerSquareMeter()}; }
// Has the same type as energyDensity's result, so the compiler accepts either in place of the
// other; only the unit inside tells them apart.
Measurement<UnitEnergyDensity> electronVoltsPerSquareMeter(double value) { return {value, UnitEnergyDensity::electronVoltsPerSquareMeter()}; }
Measurement<UnitLength> zeroMeters() { return {0, UnitLength::meters()}; }
Measurement<UnitLength> nanometers(double value) { return {value, UnitLength::nanometers()}; }
Measurement<UnitLength> millimeters(double value) { return {value, UnitLength::millimeters()}; }
Measurement<UnitLength> meters(double value) { return {value, UnitLength::meters()}; }
Measurement<UnitLength> kilometers(double value) { return {value, UnitLength::kilometers()}; }
Measurement<UnitMass> zeroKilograms() { return {0, UnitMass::kilograms()}; }
Measurement<UnitMass> kilograms(double value) { return {value, UnitMass::kilograms()}; }
Measurement<UnitMassFlux> zeroMassFlux() { return {0, UnitMassFlux::kilogramsPerSquareMeterSecond()}; }
Measurement<UnitMassFlux> massFlux(double value) { return {value, UnitMassFlux::kilogramsPerSquareMeterSecond()}; }
Measurement<UnitMassRate> zeroMassRate() { return {0, UnitMassRate::kilogramsPerSecond()}; }
Measurement<UnitMassRate> massRate(double value) { return {value, UnitMassRate::kilogramsPerSecond()}; }
Measurement<UnitMolarConcentration> zeroMolarConcentration() { return {0, UnitMolarConcentration::molar()}; }
// Molar means moles per litre, so 5 mmol/L is molarConcentration(0.005).
Measurement<UnitMolarConcentration> molarConcentration(double value) { return {value, UnitMolarConcentration::molar()}; }
// This zero is in kJ/(mol·K), the unit of kilojoulesPerMoleKelvin and not of molarHeatCapacity. A
// figure in J/(mol·K) assigned to its .value would read 1000 times too large.
Measurement<UnitMolarHeatCapacity> zeroMolarHeatCapacity() { return {0, UnitMolarHeatCapacity::kilojoulesPerMoleKelvin()}; }
Measurement<UnitMolarHeatCapacity> molarHeatCapacity(double value) { return {value, UnitMolarHeatCapacity::joulesPerMoleKelvin()}; }
Measurement<UnitMolarHeatCapacity> kilojoulesPerMoleKelvin(double value) { return {value, UnitMolarHeatCapacity::kilojoulesPerMoleKelvin()}; }
Measurement<UnitMolarMagneticSusceptibility> zeroMolarSusceptibility() { return {0, UnitMolarMagneticSusceptibility::cubicMetersPerMole()}; }
Measurement<UnitMolarMagneticSusceptibility> molarSusceptibility(double value) { return {value, UnitMolarMagneticSusceptibility::cubicMetersPerMole()}; }
Measurement<UnitNumber> zeroCount() { return {0, UnitNumber::count()}; }
// The count is a double: fractions are kept, and whole numbers are exact only up to 2^53.
Measurement<UnitNumber> count(double value) { return {value, UnitNumber::count()}; }
Measurement<UnitNumberDensity> zeroNumberDensity() { return {0, UnitNumberDensity::perCubicMeter()}; }
Measurement<UnitNumberDensity> numberDensity(double value) { return {value, UnitNumberDensity::perCubicMeter()}; }
Measurement<UnitPower> zeroWatts() { return {0, UnitPower::watts()}; }
Measurement<UnitPower> watts(double value) { return {value, UnitPower::watts()}; }
Measurement<UnitPressure> zeroMegapascals() { return {0, UnitPressure::megapascals()}; }
Measurement<UnitPressure> megapascals(double value) { return {value, UnitPressure::megapascals()}; }
Measurement<UnitPressure> gigapascals(double value) { return {value, UnitPressure::gigapascals()}; }
Measurement<UnitRadiationDose> zeroGrays() { return {0, UnitRadiationDose::grays()}; }
Measurement<UnitRadiationDose> grays(double value) { return {value, UnitRadiationDose::grays()}; }
// A rad is a hundredth of a gray, so rads(100) and grays(1) name the same dose. It has nothing to
// do with the radians of UnitAngle.
Measurement<UnitRadiationDose> rads(double value) { return {value, UnitRadiationDose::rads()}; }
Measurement<UnitRate> zeroRate() { return {0, UnitRate::perSecond()}; }
Measurement<UnitRate> rate(double value) { return {value, UnitRate::perSecond()}; }
// Convert a metersPerSecond result to km/s before adding its .value to this one's.
Measurement<UnitSpeed> zeroKilometersPerSecond() { return {0, UnitSpeed::kilometersPerSecond()}; }
Measurement<UnitSpeed> kilometersPerSecond(double value) { return {value, UnitSpeed::kilometersPerSecond()}; }
Measurement<UnitSpeed> metersPerSecond(double value) { return {value, UnitSpeed::metersPerSecond()}; }
Measurement<UnitTemperature> zeroKelvin() { return {0, UnitTemperature::kelvin()}; }
Measurement<UnitTemperature> kelvin(double value) { return {value, UnitTemperature::kelvin()}; }

// The same density as 3.2 g/cm³.
Measurement<UnitDensity> defaultDensity() { return density(3200); }
Measurement<UnitDensity> highDensity() { return density(21400); }

} // namespace CustomUnits

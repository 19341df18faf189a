/*
 * Offers plain functions that return measurements by value, so a caller may change its result
 * without touching anyone else's, while the unit object behind it stays shared. The kind is part
 * of the return type, which stops a density from being passed as a length. The unit within a kind
 * is not, so a number meant for another unit compiles and is simply misread.
 */
#pragma once
// Short constructors of the measurements the system makes most: a zero...()
// function makes a new measurement of 0 in its unit, every other function a
// measurement of the given value in its unit. None converts anything.

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/Units.hpp"

namespace CustomUnits {

Measurement<UnitAngle> zeroDegrees();
// Takes degrees, not radians: half a turn is 180. An angle in radians needs a Measurement made
// with UnitAngle::radians() instead.
Measurement<UnitAngle> degrees(double value);
Measurement<UnitDensity> zeroDensity();
Measurement<UnitDensity> density(double value);
Measurement<UnitDuration> zeroSeconds();
Measurement<UnitDuration> seconds(double value);
Measurement<UnitDuration> minutes(double value);
Measurement<UnitDuration> hours(double value);
// A day is a fixed 86400 s, with no calendar involved, so days(0.5) equals hours(12).
Measurement<UnitDuration> days(double value);
Measurement<UnitElectricCharge> zeroCoulombs();
Measurement<UnitElectricCharge> coulombs(double value);
Measurement<UnitElectricCurrent> zeroAmperes();
Measurement<UnitElectricCurrent> amperes(double value);
Measurement<UnitElectricPotentialDifference> zeroVolts();
Measurement<UnitElectricPotentialDifference> volts(double value);
Measurement<UnitElectricalResistivity> zeroResistivity();
Measurement<UnitElectricalResistivity> resistivity(double value);
Measurement<UnitEnergy> zeroJoules();
Measurement<UnitEnergy> joules(double value);
Measurement<UnitEnergy> electronVolts(double value);
Measurement<UnitEnergyDensity> zeroEnergyDensity();
// Despite the name, the unit is per area, J/m², and not per volume.
Measurement<UnitEnergyDensity> energyDensity(double value);
Measurement<UnitEnergyDensity> electronVoltsPerSquareMeter(double value);
Measurement<UnitLength> zeroMeters();
Measurement<UnitLength> nanometers(double value);
Measurement<UnitLength> millimeters(double value);
Measurement<UnitLength> meters(double value);
Measurement<UnitLength> kilometers(double value);
Measurement<UnitMass> zeroKilograms();
Measurement<UnitMass> kilograms(double value);
Measurement<UnitMassFlux> zeroMassFlux();
Measurement<UnitMassFlux> massFlux(double value);
Measurement<UnitMassRate> zeroMassRate();
Measurement<UnitMassRate> massRate(double value);
Measurement<UnitMolarConcentration> zeroMolarConcentration();
Measurement<UnitMolarConcentration> molarConcentration(double value);
Measurement<UnitMolarHeatCapacity> zeroMolarHeatCapacity();
// Takes J/(mol·K): 75 of them are molarHeatCapacity(75) or kilojoulesPerMoleKelvin(0.075).
Measurement<UnitMolarHeatCapacity> molarHeatCapacity(double value);
Measurement<UnitMolarHeatCapacity> kilojoulesPerMoleKelvin(double value);
Measurement<UnitMolarMagneticSusceptibility> zeroMolarSusceptibility();
Measurement<UnitMolarMagneticSusceptibility> molarSusceptibility(double value);
Measurement<UnitNumber> zeroCount();
Measurement<UnitNumber> count(double value);
Measurement<UnitNumberDensity> zeroNumberDensity();
Measurement<UnitNumberDensity> numberDensity(double value);
Measurement<UnitPower> zeroWatts();
Measurement<UnitPower> watts(double value);
Measurement<UnitPressure> zeroMegapascals();
Measurement<UnitPressure> megapascals(double value);
// gigapascals(3) is the same pressure as megapascals(3000), but its .value is 3.
Measurement<UnitPressure> gigapascals(double value);
Measurement<UnitRadiationDose> zeroGrays();
Measurement<UnitRadiationDose> grays(double value);
Measurement<UnitRadiationDose> rads(double value);
Measurement<UnitRate> zeroRate();
Measurement<UnitRate> rate(double value);
Measurement<UnitSpeed> zeroKilometersPerSecond();
Measurement<UnitSpeed> kilometersPerSecond(double value);
Measurement<UnitSpeed> metersPerSecond(double value);
Measurement<UnitTemperature> zeroKelvin();
// Takes absolute temperature, so 20 °C has to be passed as 293.15.
Measurement<UnitTemperature> kelvin(double value);

// 3200 kg/m³, the density a new material starts with.
Measurement<UnitDensity> defaultDensity();
// 21400 kg/m³.
Measurement<UnitDensity> highDensity();

} // namespace CustomUnits

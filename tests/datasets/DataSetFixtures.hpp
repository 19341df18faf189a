/*
 * Builds the fixed records that the tests compare against, with helpers to make and inspect them.
 * The values are the same on each run, so expected texts elsewhere can spell them out; a value
 * changed here has to be changed there too. Both records share id and instrumentID. PrintTo stands
 * in DataSets, the namespace of the type it prints, because GoogleTest finds it by
 * argument-dependent look-up.
 */
#pragma once
// Data sets for the data-set tests: one with every property present (units
// of several scales) and one with every optional absent. The keyed-form
// cross-check script (tests/data/datasets/dataset_crosscheck.py) knows both.

#include <ostream>
#include <string>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "datasets/DataSet.hpp"

namespace DataSetFixtures {

using namespace DataSets;
using CustomUnits::UnitAngle;
using CustomUnits::UnitElectricPotentialDifference;
using CustomUnits::UnitLength;
using CustomUnits::UnitTemperature;

// Pads n to the twelve digits of the last group: uuid(11) ends in 000000000011. n must not be
// negative, because a minus sign is no hex digit and the parse result is dereferenced at once.
inline Support::UUID uuid(int n) {
    const std::string digits = std::to_string(n);
    return *Support::UUID::parse("6F1C2B0A-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits);
}

inline PotentialMeasurement potential(double value, const UnitElectricPotentialDifference::Ptr& unit) {
    return {value, unit};
}

inline DataSet::Properties fullProperties() {
    DataSet::Properties p;
    p.id = uuid(1);
    p.instrumentID = uuid(2);
    // Quotation marks and a letter outside ASCII, so that escaping and text encoding are
    // exercised.
    p.name = "Run 7 \"\u03b1\"";
    p.campaign = "Heidelberg 2024";
    p.datasetIdentifier = 42;
    // Halves and quarters of a second are exact in binary, so a round trip can be held to strict
    // equality.
    p.recorded = {Support::Date(700000000.5), Support::Date(700003600.25)};
    p.experimenter = "Ann";
    p.labOperator = "Ben";
    p.processor = "Cy";
    // The property-list test looks for this rating as the stored number 4.
    p.calibrationRating = Quality::veryGood;
    p.dustSource = ImpactType::waterBeam;
    p.polarity = IonType::cation;
    p.description = "Iron grains";
    p.projectileMaterialID = uuid(3);
    p.instrumentAccelerationVoltage = potential(3, UnitElectricPotentialDifference::kilovolts());
    p.instrumentReflectronVoltage = potential(1500, UnitElectricPotentialDifference::volts());
    p.instrumentDetectorVoltage = potential(-2.5, UnitElectricPotentialDifference::kilovolts());
    p.instrumentFocusingVoltage1 = potential(100, UnitElectricPotentialDifference::volts());
    p.instrumentFocusingVoltage2 = potential(200, UnitElectricPotentialDifference::volts());
    // In millivolts, unlike its two neighbours, so a unit that is swapped or normalised shows in
    // unitSymbols.
    p.instrumentFocusingVoltage3 = potential(300, UnitElectricPotentialDifference::millivolts());
    p.instrumentTemperature = TemperatureMeasurement(21.5, UnitTemperature::celsius());
    // Mixed units in one list: each element has to keep its own.
    p.impactLoaction = std::vector{CustomUnits::millimeters(1), CustomUnits::millimeters(-2), CustomUnits::meters(0.5)};
    p.impactAngle = std::vector{CustomUnits::degrees(30), AngleMeasurement(0.5, UnitAngle::radians())};
    p.impactTarget = "Silver";
    p.impactTargetID = uuid(4);
    p.impactDistance = CustomUnits::meters(0.25);
    p.acceleratorPotential = potential(2, UnitElectricPotentialDifference::megavolts());
    p.lineTypeLibraryID = uuid(5);
    p.compositionTypeLibraryID = uuid(6);
    p.spectrumTemplateID = uuid(7);
    p.createdAt = Support::Date(710000000);
    p.updatedAt = Support::Date(720000000.5);
    return p;
}

// Every optional absent, every text empty, no recording date.
inline DataSet::Properties emptyProperties() {
    // What is not assigned below keeps the defaults of the type, among them rating, polarity and
    // dust source.
    DataSet::Properties p;
    p.id = uuid(1);
    p.instrumentID = uuid(2);
    p.recorded = {};
    p.description = "";
    return p;
}

// The unit symbols of every measurement, in property order, to check that a
// unit was kept (measurements compare equal across units of one scale).
inline std::vector<std::string> unitSymbols(const DataSet::Properties& p) {
    std::vector<std::string> symbols;
    // Takes an optional measurement and leaves a dash for an absent one, so that the symbols after
    // it keep their place.
    const auto add = [&](const auto& measurement) {
        symbols.push_back(measurement ? measurement->unit->symbol() : "-");
    };
    add(p.instrumentAccelerationVoltage);
    add(p.instrumentReflectronVoltage);
    add(p.instrumentDetectorVoltage);
    add(p.instrumentFocusingVoltage1);
    add(p.instrumentFocusingVoltage2);
    add(p.instrumentFocusingVoltage3);
    add(p.instrumentTemperature);
    // value_or returns a new vector, which the loop keeps alive. An absent list adds nothing, not
    // even a dash: fullProperties gives 7 + 3 + 2 + 2 = 14 symbols, emptyProperties nine dashes.
    for (const auto& element : p.impactLoaction.value_or(std::vector<LengthMeasurement>{}))
        symbols.push_back(element.unit->symbol());
    for (const auto& element : p.impactAngle.value_or(std::vector<AngleMeasurement>{}))
        symbols.push_back(element.unit->symbol());
    add(p.impactDistance);
    add(p.acceleratorPotential);
    return symbols;
}

} // namespace DataSetFixtures

namespace DataSets {

// Failed comparisons show the record's keyed form.
inline void PrintTo(const DataSet::Properties& properties, std::ostream* os) {
    *os << Support::JSONEncoder().encode(DataSet::make(properties));
}

} // namespace DataSets

/*
 * Gives each column of the table a compile-time index and keeps its SQL description at that same
 * index, so that code can go from an Id to a column or its name without searching. The enum and
 * the array are two lists kept in step by hand, and the name list and the created span are derived
 * from them. The unit functions fix the scale in which a measurement is stored as a plain REAL, so
 * a writer and a reader must both go through them.
 */
#pragma once
// The 62 columns of the "LineType" table, shared by its writer and its reader:
// the 54 that the create statement makes, in order, then the eight that the
// column adders bring. Internal to the table's source files.

#include <array>
#include <span>
#include <string_view>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "CustomUnits/units/Units.hpp"

namespace Chemistry::LineTypeColumns {

// The values count from 0 and are used directly as array positions: mass is 21, and columns[21] is
// {"mass", "REAL"}. A new column must go at the same place here and in the array below, and one
// brought by an adder belongs after isMainIsotopologue.
enum Id : size_t {
    uuid, id, createdOn, molecule, chemicalFormula, moleculeCategory, descriptiveName, descriptiveString,
    alternativeNames, alternatives, lineName, iuapacName, pubChem, shortName, note, source, ionType,
    degreeOfIonisation, clusterIon, clusterLength, unknownStructure, mass, massRange0, massRange1, massRange2,
    isotopologue, meltingPoint, boilingPoint, heatCapacity, resistivity, susceptibility, magneticOrdering, density,
    speedOfSound, youngModulus, bulkModulus, shearModulus, poissonRatio, mohsHardness, brinellHardness0,
    brinellHardness1, vickersHardness0, vickersHardness1, cristalStructure, weight, canTrigger, privateAccess,
    isDefault, updatedAt, build, libraryNames, libraryIdentifiers, templateNames, templatesIdentifiers,
    // added by the column adders
    isMainIsotopologue, mainIsotopologue, orderedChemicalFormula, smiles, inChI, clusterIonUUID, clusterIonLength,
    clusterIonTypeUUID,
    columnCount
};

// As the ids start at 0, the id of the first added column equals the number of columns before it,
// here 54. Moving isMainIsotopologue would change what the create statement makes.
inline constexpr size_t createdCount = isMainIsotopologue;

// After name and SQL type come two flags that default to false: may be NULL, and is the key. One
// entry too many does not compile, but one too few does and leaves the last entry blank.
inline constexpr std::array<ChemistryTable::Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"id", "INTEGER"},
    {"createdOn", "TEXT"},
    {"molecule", "BLOB"},
    {"chemicalFormula", "TEXT"},
    {"moleculeCategory", "INTEGER"},
    {"descriptiveName", "TEXT"},
    {"descriptiveString", "TEXT"},
    {"alternativeNames", "TEXT"},
    {"alternatives", "BLOB", true},
    {"lineName", "TEXT", true},
    {"iuapacName", "TEXT"},
    {"pubChem", "TEXT"},
    {"shortName", "TEXT"},
    {"note", "TEXT"},
    {"source", "TEXT"},
    {"ionType", "INTEGER"},
    {"degreeOfIonisation", "INTEGER"},
    {"clusterIon", "BLOB", true},
    {"clusterLength", "INTEGER"},
    {"unknownStructure", "INTEGER"},
    {"mass", "REAL"},
    {"massRange0", "REAL"},
    {"massRange1", "REAL"},
    {"massRange2", "REAL"},
    {"isotopologue", "INTEGER"},
    {"meltingPoint", "REAL", true},
    {"boilingPoint", "REAL", true},
    {"heatCapacity", "REAL", true},
    {"resistivity", "REAL", true},
    {"susceptibility", "REAL", true},
    {"magneticOrdering", "INTEGER"},
    {"density", "REAL", true},
    {"speedOfSound", "REAL", true},
    {"youngModulus", "REAL", true},
    {"bulkModulus", "REAL", true},
    {"shearModulus", "REAL", true},
    {"poissonRatio", "REAL", true},
    {"mohsHardness", "REAL", true},
    {"brinellHardness0", "REAL", true},
    {"brinellHardness1", "REAL", true},
    {"vickersHardness0", "REAL", true},
    {"vickersHardness1", "REAL", true},
    {"cristalStructure", "INTEGER"},
    {"weight", "REAL"},
    {"canTrigger", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"updatedAt", "TEXT"},
    {"build", "INTEGER"},
    {"libraryNames", "TEXT"},
    {"libraryIdentifiers", "TEXT"},
    {"templateNames", "TEXT"},
    {"templatesIdentifiers", "TEXT"},
    {"isMainIsotopologue", "INTEGER", true},
    {"mainIsotopologue", "TEXT", true},
    {"orderedChemicalFormula", "TEXT"},
    {"smiles", "TEXT", true},
    {"inChI", "TEXT", true},
    {"clusterIonUUID", "TEXT", true},
    {"clusterIonLength", "INTEGER", true},
    {"clusterIonTypeUUID", "TEXT", true},
}};

inline constexpr std::array<std::string_view, columnCount> names = ChemistryTable::columnNames(columns);

// The id is not range checked, so columnCount must not be passed: it is 62, one past the last
// entry.
inline const ChemistryTable::Column& column(Id id) { return columns[id]; }
inline std::string_view name(Id id) { return columns[id].name; }
// The span points into the constant array, so it stays valid after the call.
inline std::span<const ChemistryTable::Column> createdColumns() { return {columns.data(), createdCount}; }

// The unit of each measurement column.
inline const auto& temperatureUnit() { return CustomUnits::UnitTemperature::kelvin(); }
// Per mole, not per mass: a value per gram needs the molar mass before it fits this column.
inline const auto& heatCapacityUnit() { return CustomUnits::UnitMolarHeatCapacity::joulesPerMoleKelvin(); }
inline const auto& resistivityUnit() { return CustomUnits::UnitElectricalResistivity::ohmMeters(); }
inline const auto& susceptibilityUnit() { return CustomUnits::UnitMolarMagneticSusceptibility::cubicMetersPerMole(); }
inline const auto& densityUnit() { return CustomUnits::UnitDensity::kilogramsPerCubicMeter(); }
inline const auto& speedUnit() { return CustomUnits::UnitSpeed::metersPerSecond(); }
// Moduli and hardnesses share the type UnitPressure but differ in scale by 1000, so the compiler
// does not notice a swap: 200 GPa is 200 here and would be 200000 in the hardness unit.
inline const auto& modulusUnit() { return CustomUnits::UnitPressure::gigapascals(); }
inline const auto& hardnessUnit() { return CustomUnits::UnitPressure::megapascals(); }
inline const auto& numberUnit() { return CustomUnits::UnitNumber::count(); }

} // namespace Chemistry::LineTypeColumns

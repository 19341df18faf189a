/*
 * Holds the schema upgrades of the reference database as constant tables rather than code. Each
 * step names its starting version, the columns to add and the log texts, and steps() hands out a
 * view of the whole list. The views and spans in it point at string literals and namespace-scope
 * arrays, so they stay valid for the life of the program. The array sizes are written out: raise
 * them together with the entries, because a size that is too large compiles and leaves blank
 * entries at the end.
 */
#include "app/database/ReferenceMigration.hpp"

namespace Corvale::ReferenceMigration {
namespace {

// SQLite refuses to add a NOT NULL column without a non-null default, and rows already in the
// table read as that default: an empty string here, 0 for falseNotNull.
constexpr std::string_view textNotNull = "TEXT NOT NULL DEFAULT ''";
constexpr std::string_view falseNotNull = "INTEGER NOT NULL DEFAULT 0";

constexpr std::array<AddedColumn, 1> step23{{{"ClusterType", "cluster", textNotNull}}};
constexpr std::array<AddedColumn, 1> step24{{{"SpectrumTemplateTable", "notes", "TEXT"}}};
// The column name references is an SQL keyword, so a statement built from this table has to quote
// it.
constexpr std::array<AddedColumn, 9> step25{{
    {"TargetTable", "type", "INTEGER NOT NULL DEFAULT 0"},
    {"TargetTable", "solventID", "TEXT"},
    {"TargetTable", "solute1ID", "TEXT"},
    {"TargetTable", "solute1Molarity", "REAL"},
    {"TargetTable", "solute2ID", "TEXT"},
    {"TargetTable", "solute2Molarity", "REAL"},
    {"TargetTable", "solute3ID", "TEXT"},
    {"TargetTable", "solute3Molarity", "REAL"},
    {"TargetTable", "references", "BLOB"},
}};
constexpr std::array<AddedColumn, 1> step26{{{"LineType", "isMainIsotopologue", "INTEGER"}}};
constexpr std::array<AddedColumn, 1> step27{{{"LineType", "mainIsotopologue", "TEXT"}}};
constexpr std::array<AddedColumn, 3> step28{{
    {"LineType", "orderedChemicalFormula", textNotNull, " Added column orderedChemicalFormula to LineTypeTable"},
    {"LineType", "smiles", "TEXT", " Added column smiles to LineTypeTable"},
    {"LineType", "inChI", "TEXT", " Added column inChI to LineTypeTable"},
}};
constexpr std::array<AddedColumn, 1> step29{{{"LineType", "isDefault", falseNotNull}}};
// LineType is not listed because step29 has already given it isDefault.
constexpr std::array<AddedColumn, 8> step30{{
    {"ClusterType", "isDefault", falseNotNull},
    {"CompositionType", "isDefault", falseNotNull},
    {"TargetTable", "isDefault", falseNotNull},
    {"TemplateType", "isDefault", falseNotNull},
    {"ClusterTypeLibrary", "isDefault", falseNotNull},
    {"CompositionTypeLibraryTable", "isDefault", falseNotNull},
    {"LineTypeLibrary", "isDefault", falseNotNull},
    {"SpectrumTemplateTable", "isDefault", falseNotNull},
}};
// Existing rows get 1 for fixedGainRecording, unlike the isDefault flags, which start at 0.
constexpr std::array<AddedColumn, 2> step31{{
    {"AuxiliaryDefinitionTable", "minimumNoise", "REAL"},
    {"AuxiliaryDefinitionTable", "fixedGainRecording", "INTEGER NOT NULL DEFAULT 1"},
}};
constexpr std::array<AddedColumn, 1> step32{
    {{"AuxiliaryDefinitionTable", "isReferenceForAlternateTarget", falseNotNull}}};

const std::array<Step, 10> all{{
    {23, std::nullopt, step23, " Added column cluster to ClusterTypeTable -> userVersion: 24", {}, {}},
    {24, std::nullopt, step24, " Added column notes to SpectrumTemplateTable -> userVersion: 25", {}, {}},
    {25,
     AddedColumn{"TargetTable", "solventID", {}},
     step25,
     " Added column solventID to TargetTable -> userVersion: 26",
     {},
     " User version is 25, but the true database version at least 26"},
    {26,
     AddedColumn{"LineType", "isMainIsotopologue", {}},
     step26,
     " Added column isMainIsotopologue to LineTypeTable -> userVersion: 27",
     {},
     " User version is 26, but the true database version at least 27"},
    {27,
     AddedColumn{"LineType", "mainIsotopologue", {}},
     step27,
     " Added column mainIsotopologue to LineTypeTable -> userVersion: 28",
     {},
     " User version is 27, but the true database version at least 28"},
    {28,
     AddedColumn{"LineType", "orderedChemicalFormula", {}},
     step28,
     {},
     " Requested an update of all line types in databse -> userVersion: 29",
     " User version is 28, but the true database version at least 29"},
    {29,
     AddedColumn{"LineType", "isDefault", {}},
     step29,
     " Added column isDefault to LineTypeTable",
     {},
     " User version is 29, but the true database version at least 30"},
    {30,
     AddedColumn{"ClusterType", "isDefault", {}},
     step30,
     " Added column isDefault to almost all tables",
     {},
     " User version is 30, but the true database version at least 31"},
    {31,
     AddedColumn{"AuxiliaryDefinitionTable", "minimumNoise", {}},
     step31,
     " Added columns minimumNoise and fixedGainRecording to WaveformDefinitionTable",
     {},
     " User version is 31, but the true database version at least 32"},
    {32,
     AddedColumn{"AuxiliaryDefinitionTable", "isReferenceForAlternateTarget", {}},
     step32,
     " Added isReferenceForAlternateTarget columns to WaveformDefinitionTable",
     {},
     " User version is 32, but the true database version at least 33"},
}};

} // namespace

std::span<const Step> steps() { return all; }

} // namespace Corvale::ReferenceMigration

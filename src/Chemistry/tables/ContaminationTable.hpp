#pragma once
// The "Contamination" table of the reference database: one row per target
// contaminant, keyed by its uuid text, with the two species' uuid texts (NULL
// when absent), the control parameter and model as their numbers, the model
// parameters and their uncertainties as DoubleArray blobs, the thresholds, and
// the build and time of the last write ("id" always holds -1). Targets write
// their contaminations through it and list them by uuid. Every failure is a
// ReferenceDatabaseError; a row that cannot be read names table and column.

#include <array>
#include <optional>
#include <vector>

#include "Chemistry/samples/Contamination.hpp"
#include "Chemistry/tables/ItemTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// The columns and row form of "Contamination" (ItemTable.hpp).
struct ContaminationRows {
    using Item = Contamination;
    static constexpr std::string_view table = "Contamination";
    static constexpr std::string_view keyColumn = "uuid";
    static constexpr std::string_view nameQueryMessage = "type method can not be called on ContaminationTable types";
    static constexpr std::string_view dictionaryName = "Contamination";
    enum Id : size_t {
        uuid, id, mass, specieUUID, referenceSpecieUUID, controlParameter, contaminationModel, parameters, sigmas,
        hasLowerThreshold, lowerThreshold, hasUpperThreshold, upperThreshold, build, updatedAt, columnCount
    };
    static constexpr std::array<ChemistryTable::Column, columnCount> columns{{
        {"uuid", "TEXT", false, true}, {"id", "INTEGER"}, {"mass", "REAL"}, {"specieUUID", "TEXT", true},
        {"referenceSpecieUUID", "TEXT", true}, {"controlParameter", "INTEGER"}, {"contaminationModel", "INTEGER"},
        {"contaminationModelParameters", "BLOB"}, {"contaminationModelParametersSigma", "BLOB"},
        {"hasLowerThreshold", "INTEGER"}, {"lowerThreshold", "REAL"}, {"hasUpperThreshold", "INTEGER"},
        {"upperThreshold", "REAL"}, {"build", "INTEGER"}, {"updatedAt", "TEXT"},
    }};
    static Support::UUID keyOf(const Item& item) { return item.uuid; }
    static Item itemFrom(const ChemistryTable::RowReader& row);
    static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db);
};

struct ContaminationTable : ItemTable<ContaminationRows> {
    static std::vector<Item> contaminations(const Support::UUID& specie, SQLite::Database& db);
    static std::vector<Item> contaminationsWithReferenceSpecie(const Support::UUID& referenceSpecie,
                                                               SQLite::Database& db);
    static std::vector<Item> contaminations(const std::vector<Support::UUID>& species, SQLite::Database& db);
    static std::vector<Item> contaminationsWithReferenceSpecies(const std::vector<Support::UUID>& referenceSpecies,
                                                                SQLite::Database& db);
    // The rows of both species; nothing when either is absent.
    static std::vector<Item> contaminations(const std::optional<Support::UUID>& specie,
                                            const std::optional<Support::UUID>& referenceSpecie,
                                            SQLite::Database& db);
    static bool updateSpecie(const std::optional<Support::UUID>& specie, const Support::UUID& uuid,
                             SQLite::Database& db);
    static bool updateReferenceSpecie(const std::optional<Support::UUID>& referenceSpecie, const Support::UUID& uuid,
                                      SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ContaminationTable>);

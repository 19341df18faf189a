/*
 * Maps contaminations to table rows and back, and finds them by target species, reference species
 * or both. Each look-up ends in the select inherited from ItemTable, which builds the records
 * through itemFrom. The look-ups by a list repeat the single-species query and join the results.
 * The two species updates write one column directly and do not go through values.
 */
#include "Chemistry/tables/ContaminationTable.hpp"

#include <functional>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/catalogs/DoubleArray.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using Support::UUID;

namespace {

constexpr std::string_view T = ContaminationRows::table;

// Reads the column as an integer and converts it with the same DatabaseValue mapping that values
// uses for writing, so both directions must stay in step.
template <typename E>
E stored(const RowReader& row, size_t column) {
    return Support::DatabaseValue<E>::fromDatabase(row.integer(column));
}

// Unlike an absent species, a blob that decodes to nothing is an error here: the row fails with
// its column instead of yielding an empty parameter list. The dereference below relies on fail not
// returning.
std::vector<double> doubles(const RowReader& row, size_t column) {
    const auto value = row.decoded(column, [](const std::vector<uint8_t>& blob) { return DoubleArray::fromBlob(blob); });
    if (!value) row.fail(column, "the blob holds no list of numbers");
    return value->array;
}

// NULL and text that is no UUID both read as an absent species, so a malformed text does not stop
// the row from loading. Writing such a record back replaces the text with NULL.
std::optional<UUID> speciesUUID(const RowReader& row, size_t column) {
    const auto text = row.optionalText(column);
    return text ? UUID::parse(*text) : std::nullopt;
}

// Runs one query per uuid and keeps list order. A uuid listed twice contributes its rows twice:
// for A, B, A with two rows for A and one for B, the result has five entries.
std::vector<Contamination> concatenated(const std::vector<UUID>& uuids,
                                        const std::function<std::vector<Contamination>(const UUID&)>& query) {
    std::vector<Contamination> all;
    for (const auto& key : uuids)
        for (auto& c : query(key)) all.push_back(std::move(c));
    return all;
}

} // namespace

Contamination ContaminationRows::itemFrom(const RowReader& row) {
    Contamination c;
    c.uuid = row.uuidOrFresh(uuid);
    c.mass = row.real(mass);
    c.specieUUID = speciesUUID(row, specieUUID);
    c.referenceSpecieUUID = speciesUUID(row, referenceSpecieUUID);
    c.controlParameter = stored<ControlParameter>(row, controlParameter);
    c.contaminationModel = stored<ContaminationModel>(row, contaminationModel);
    c.contaminationModelParameters = doubles(row, parameters);
    c.contaminationModelParametersSigma = doubles(row, sigmas);
    c.hasLowerThreshold = row.boolean(hasLowerThreshold);
    c.lowerThreshold = row.real(lowerThreshold);
    c.hasUpperThreshold = row.boolean(hasUpperThreshold);
    c.upperThreshold = row.real(upperThreshold);
    return c;
}

// The fifteen values in column order.
std::vector<Bound> ContaminationRows::values(const Contamination& c, SQLite::Database&) {
    // ItemTable binds these by position and, for an update, appends the key of the row to change,
    // which makes it the sixteenth value. Adding a column means extending the Id enum, the column
    // list and this list at the same place.
    return {c.uuid.uuidString(),
            int64_t(-1),
            c.mass,
            uuidText(c.specieUUID),
            uuidText(c.referenceSpecieUUID),
            Support::DatabaseValue<ControlParameter>::toDatabase(c.controlParameter),
            Support::DatabaseValue<ContaminationModel>::toDatabase(c.contaminationModel),
            DoubleArray{c.contaminationModelParameters}.blobValue(),
            DoubleArray{c.contaminationModelParametersSigma}.blobValue(),
            c.hasLowerThreshold,
            c.lowerThreshold,
            c.hasUpperThreshold,
            c.upperThreshold,
            ChemistryInfo::buildNumber(),
            dateText(Support::Date::now())};
}

std::vector<Contamination> ContaminationTable::contaminations(const UUID& specie, SQLite::Database& db) {
    return select(db, " WHERE " + q("specieUUID") + " = ?", {specie.uuidString()});
}

std::vector<Contamination> ContaminationTable::contaminationsWithReferenceSpecie(const UUID& referenceSpecie,
                                                                                 SQLite::Database& db) {
    return select(db, " WHERE " + q("referenceSpecieUUID") + " = ?", {referenceSpecie.uuidString()});
}

std::vector<Contamination> ContaminationTable::contaminations(const std::vector<UUID>& species, SQLite::Database& db) {
    // The argument is a single UUID, so this picks the one-species overload and does not recurse.
    return concatenated(species, [&](const UUID& key) { return contaminations(key, db); });
}

std::vector<Contamination> ContaminationTable::contaminationsWithReferenceSpecies(const std::vector<UUID>& species,
                                                                                  SQLite::Database& db) {
    return concatenated(species, [&](const UUID& key) { return contaminationsWithReferenceSpecie(key, db); });
}

std::vector<Contamination> ContaminationTable::contaminations(const std::optional<UUID>& specie,
                                                              const std::optional<UUID>& referenceSpecie,
                                                              SQLite::Database& db) {
    // In SQL a comparison with NULL is never true, so an absent species could match no row;
    // returning here saves the query. Rows stored without a species are therefore not found this
    // way.
    if (!specie || !referenceSpecie) return {};
    return select(db, " WHERE " + q("referenceSpecieUUID") + " = ? AND " + q("specieUUID") + " = ?",
                  {referenceSpecie->uuidString(), specie->uuidString()});
}

// An absent specie clears the column. The build and updatedAt columns keep their old values,
// unlike after a full update. The result is false when no row has the key; writing the value
// already stored still counts as a changed row in SQLite.
bool ContaminationTable::updateSpecie(const std::optional<UUID>& specie, const UUID& key, SQLite::Database& db) {
    return execute(db, "UPDATE " + q(T) + " SET " + q("specieUUID") + " = ? WHERE " + q("uuid") + " = ?",
                   {uuidText(specie), key.uuidString()}) == 1;
}

// Works like updateSpecie on the other species column: nullopt clears it, and true means exactly
// one row matched.
bool ContaminationTable::updateReferenceSpecie(const std::optional<UUID>& referenceSpecie, const UUID& key,
                                               SQLite::Database& db) {
    return execute(db, "UPDATE " + q(T) + " SET " + q("referenceSpecieUUID") + " = ? WHERE " + q("uuid") + " = ?",
                   {uuidText(referenceSpecie), key.uuidString()}) == 1;
}

} // namespace Chemistry

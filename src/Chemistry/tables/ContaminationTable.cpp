#include "Chemistry/tables/ContaminationTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/catalogs/DoubleArray.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;
using Support::UUID;

namespace {

constexpr std::string_view T = ContaminationTable::table;

enum Id : size_t {
    uuid, id, mass, specieUUID, referenceSpecieUUID, controlParameter, contaminationModel, parameters, sigmas,
    hasLowerThreshold, lowerThreshold, hasUpperThreshold, upperThreshold, build, updatedAt, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"id", "INTEGER"},
    {"mass", "REAL"},
    {"specieUUID", "TEXT", true},
    {"referenceSpecieUUID", "TEXT", true},
    {"controlParameter", "INTEGER"},
    {"contaminationModel", "INTEGER"},
    {"contaminationModelParameters", "BLOB"},
    {"contaminationModelParametersSigma", "BLOB"},
    {"hasLowerThreshold", "INTEGER"},
    {"lowerThreshold", "REAL"},
    {"hasUpperThreshold", "INTEGER"},
    {"upperThreshold", "REAL"},
    {"build", "INTEGER"},
    {"updatedAt", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

template <typename E>
E stored(const RowReader& row, size_t column) {
    return Support::DatabaseValue<E>::fromDatabase(row.integer(column));
}

std::vector<double> doubles(const RowReader& row, size_t column) {
    const auto value = row.decoded(column, [](const std::vector<uint8_t>& blob) { return DoubleArray::fromBlob(blob); });
    if (!value) row.fail(column, "the blob holds no list of numbers");
    return value->array;
}

std::optional<UUID> speciesUUID(const RowReader& row, size_t column) {
    const auto text = row.optionalText(column);
    return text ? UUID::parse(*text) : std::nullopt;
}

Contamination contaminationFrom(const RowReader& row) {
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

std::vector<Contamination> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> values) {
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, values, contaminationFrom);
}

// The fifteen values in column order.
std::vector<Bound> valuesOf(const Contamination& c) {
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

std::vector<Contamination> concatenated(const std::vector<UUID>& uuids,
                                        const std::function<std::vector<Contamination>(const UUID&)>& query) {
    std::vector<Contamination> all;
    for (const auto& key : uuids)
        for (auto& c : query(key)) all.push_back(std::move(c));
    return all;
}

} // namespace

void ContaminationTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void ContaminationTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool ContaminationTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool ContaminationTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool ContaminationTable::exists(const UUID& key, SQLite::Database& db) {
    return countRows(db, T, "uuid", key.uuidString()) == 1;
}

void ContaminationTable::insert(const Contamination& c, SQLite::Database& db) {
    execute(db, insertStatement(T, names), valuesOf(c));
}

bool ContaminationTable::update(const Contamination& c, const UUID& key, SQLite::Database& db) {
    auto values = valuesOf(c);
    values.emplace_back(key.uuidString());
    return execute(db, updateStatement(T, names, "uuid"), values) == 1;
}

void ContaminationTable::deleteItems(const std::vector<UUID>& uuids, SQLite::Database& db) {
    for (const auto& key : uuids) SQL::deleteRows(db, T, "uuid", key.uuidString());
}

std::vector<Contamination> ContaminationTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<Contamination> ContaminationTable::query(const UUID& key, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + q("uuid") + " = ?", {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<Contamination> ContaminationTable::query(const std::vector<UUID>& uuids, SQLite::Database& db) {
    std::vector<Contamination> found;
    for (const auto& key : uuids)
        if (auto c = query(key, db)) found.push_back(std::move(*c));
    return found;
}

std::vector<Contamination> ContaminationTable::query(const std::string&, SQLite::Database&) {
    unsupported("type method can not be called on ContaminationTable types");
}

std::map<std::string, UUID> ContaminationTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on Contamination");
}

std::vector<Contamination> ContaminationTable::contaminations(const UUID& specie, SQLite::Database& db) {
    return select(db, " WHERE " + q("specieUUID") + " = ?", {specie.uuidString()});
}

std::vector<Contamination> ContaminationTable::contaminationsWithReferenceSpecie(const UUID& referenceSpecie,
                                                                                 SQLite::Database& db) {
    return select(db, " WHERE " + q("referenceSpecieUUID") + " = ?", {referenceSpecie.uuidString()});
}

std::vector<Contamination> ContaminationTable::contaminations(const std::vector<UUID>& species, SQLite::Database& db) {
    return concatenated(species, [&](const UUID& key) { return contaminations(key, db); });
}

std::vector<Contamination> ContaminationTable::contaminationsWithReferenceSpecies(const std::vector<UUID>& species,
                                                                                  SQLite::Database& db) {
    return concatenated(species, [&](const UUID& key) { return contaminationsWithReferenceSpecie(key, db); });
}

std::vector<Contamination> ContaminationTable::contaminations(const std::optional<UUID>& specie,
                                                              const std::optional<UUID>& referenceSpecie,
                                                              SQLite::Database& db) {
    if (!specie || !referenceSpecie) return {};
    return select(db, " WHERE " + q("referenceSpecieUUID") + " = ? AND " + q("specieUUID") + " = ?",
                  {referenceSpecie->uuidString(), specie->uuidString()});
}

bool ContaminationTable::updateSpecie(const std::optional<UUID>& specie, const UUID& key, SQLite::Database& db) {
    return execute(db, "UPDATE " + q(T) + " SET " + q("specieUUID") + " = ? WHERE " + q("uuid") + " = ?",
                   {uuidText(specie), key.uuidString()}) == 1;
}

bool ContaminationTable::updateReferenceSpecie(const std::optional<UUID>& referenceSpecie, const UUID& key,
                                               SQLite::Database& db) {
    return execute(db, "UPDATE " + q(T) + " SET " + q("referenceSpecieUUID") + " = ? WHERE " + q("uuid") + " = ?",
                   {uuidText(referenceSpecie), key.uuidString()}) == 1;
}

} // namespace Chemistry

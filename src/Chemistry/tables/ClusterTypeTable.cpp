#include "Chemistry/tables/ClusterTypeTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = ClusterTypeTable::table;

enum Id : size_t {
    uuid, id, createdOn, ion, cluster, molecule, group, clusterName, color, privateAccess, isDefault, build, updatedAt,
    columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT"},
    {"id", "INTEGER"},
    {"createdOn", "TEXT"},
    {"ion", "TEXT"},
    {"cluster", "TEXT"},
    {"molecule", "TEXT"},
    {"group", "TEXT"},
    {"clusterName", "TEXT"},
    {"color", "BLOB"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"build", "INTEGER"},
    {"updatedAt", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

ClusterType clusterTypeFrom(const RowReader& row) {
    ClusterType t;
    t.uuid = row.uuidOrFresh(uuid);
    t.clusterId = row.integer(id);
    t.ionUUID = row.uuidOrFresh(ion);
    t.clusterUUID = row.uuidOrFresh(cluster);
    t.moleculeUUID = Support::UUID::parse(row.text(molecule));
    t.group = row.text(group);
    t.name = row.text(clusterName);
    t.color = row.decoded(color, [](const std::vector<uint8_t>& blob) { return Color::fromBlob(blob); })
                  .value_or(Color::label());
    t.createdOn = row.text(createdOn);
    t.privateAccess = row.boolean(privateAccess);
    t.isDefault = row.boolean(isDefault);
    return t;
}

std::vector<ClusterType> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> values) {
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, values, clusterTypeFrom);
}

std::string equals(Id column) { return q(columns[column].name) + " = ?"; }

std::string moleculeText(const std::optional<Support::UUID>& molecule) {
    return molecule ? molecule->uuidString() : std::string();
}

bool updateColumn(Id column, const std::string& text, const Support::UUID& key, SQLite::Database& db) {
    return execute(db,
                   "UPDATE " + q(T) + " SET " + equals(column) + ", " + equals(build) + ", " + equals(updatedAt) +
                       " WHERE " + equals(uuid),
                   {text, ChemistryInfo::buildNumber(), dateText(Support::Date::now()), key.uuidString()}) == 1;
}

} // namespace

void ClusterTypeTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void ClusterTypeTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool ClusterTypeTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool ClusterTypeTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool ClusterTypeTable::addClusterColumn(SQLite::Database& db) { return addColumn(db, T, columns[cluster], "''"); }
bool ClusterTypeTable::addIsDefaultColumn(SQLite::Database& db) { return addColumn(db, T, columns[isDefault], "0"); }

std::vector<std::string> ClusterTypeTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addClusterColumn(db)) added.emplace_back("cluster");
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    return added;
}

void ClusterTypeTable::moveMoleculeToCluster(SQLite::Database& db) {
    static constexpr std::array<std::string_view, 2> wanted{"uuid", "molecule"};
    const auto rows = selectRows(db, T, wanted, "SELECT " + q("uuid") + ", " + q("molecule") + " FROM " + q(T), {},
                                 [](const RowReader& row) { return std::pair{row.text(0), row.text(1)}; });
    inSavepoint(db, "clusterTypeMove", [&] {
        for (const auto& [key, moleculeText] : rows) {
            const auto moved = Support::UUID::parse(moleculeText);
            const auto row = Support::UUID::parse(key);
            if (!moved || !row) continue; // nothing to move
            (void)updateCluster(*moved, *row, db);
            (void)updateMolecule(std::nullopt, *row, db);
        }
    });
}

bool ClusterTypeTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return countRows(db, T, "uuid", key.uuidString()) == 1;
}

void ClusterTypeTable::insert(const ClusterType& t, SQLite::Database& db) {
    std::string columnList, marks;
    for (const auto& column : columns) {
        columnList += (columnList.empty() ? "" : ", ") + q(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    execute(db, "INSERT INTO " + q(T) + " (" + columnList + ") VALUES (" + marks + ")",
            {t.uuid.uuidString(), t.clusterId, t.createdOn, t.ionUUID.uuidString(), t.clusterUUID.uuidString(),
             moleculeText(t.moleculeUUID), t.group, t.name, t.color.blobValue(), t.privateAccess, t.isDefault,
             ChemistryInfo::buildNumber(), dateText(Support::Date::now())});
}

bool ClusterTypeTable::update(const ClusterType& t, SQLite::Database& db) {
    std::string assignments;
    for (Id column : {uuid, id, createdOn, ion, cluster, molecule, group, clusterName, color, privateAccess, build,
                      updatedAt})
        assignments += (assignments.empty() ? "" : ", ") + equals(column);
    return execute(db, "UPDATE " + q(T) + " SET " + assignments + " WHERE " + equals(uuid),
                   {t.uuid.uuidString(), t.clusterId, t.createdOn, t.ionUUID.uuidString(),
                    t.clusterUUID.uuidString(), moleculeText(t.moleculeUUID), t.group, t.name, t.color.blobValue(),
                    t.privateAccess, ChemistryInfo::buildNumber(), dateText(Support::Date::now()),
                    t.uuid.uuidString()}) == 1;
}

void ClusterTypeTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& key : uuids) SQL::deleteRows(db, T, "uuid", key.uuidString());
}

std::vector<ClusterType> ClusterTypeTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<ClusterType> ClusterTypeTable::query(const Support::UUID& key, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + equals(uuid), {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<ClusterType> ClusterTypeTable::query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    std::vector<ClusterType> types;
    for (const auto& key : uuids)
        if (auto found = query(key, db)) types.push_back(std::move(*found));
    return types;
}

std::vector<ClusterType> ClusterTypeTable::query(const std::string& name, SQLite::Database& db) {
    return select(db, " WHERE " + equals(clusterName), {name});
}

std::map<std::string, Support::UUID> ClusterTypeTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on ClusterType");
}

std::vector<ClusterType> ClusterTypeTable::clusterTypesWithIon(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(ion), {key.uuidString()});
}
std::vector<ClusterType> ClusterTypeTable::clusterTypesWithCluster(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(cluster), {key.uuidString()});
}
std::vector<ClusterType> ClusterTypeTable::clusterTypesWithMolecule(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(molecule), {key.uuidString()});
}

std::vector<ClusterType> ClusterTypeTable::clusterTypes(const Support::UUID& ionUUID, const Support::UUID& clusterUUID,
                                                        const std::optional<Support::UUID>& moleculeUUID,
                                                        SQLite::Database& db) {
    return select(db, " WHERE " + equals(ion) + " AND " + equals(cluster) + " AND " + equals(molecule),
                  {ionUUID.uuidString(), clusterUUID.uuidString(), moleculeText(moleculeUUID)});
}

bool ClusterTypeTable::updateIon(const Support::UUID& value, const Support::UUID& key, SQLite::Database& db) {
    return updateColumn(ion, value.uuidString(), key, db);
}
bool ClusterTypeTable::updateCluster(const Support::UUID& value, const Support::UUID& key, SQLite::Database& db) {
    return updateColumn(cluster, value.uuidString(), key, db);
}
bool ClusterTypeTable::updateMolecule(const std::optional<Support::UUID>& value, const Support::UUID& key,
                                      SQLite::Database& db) {
    return updateColumn(molecule, moleculeText(value), key, db);
}

} // namespace Chemistry

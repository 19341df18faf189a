/*
 * Turns cluster types into rows of "ClusterType" and back, and adds the look-ups, single-column
 * updates and migration steps specific to this table. Reading and writing share the column order
 * of the Id enum, so a new column has to be placed alike in the enum, the column array and the
 * value list. An absent molecule is stored as the empty text in every path, which keeps it
 * findable with a plain equality. The single-column updates all go through one helper that also
 * renews the build number and the update stamp, and the migration reuses them.
 */
#include "Chemistry/tables/ClusterTypeTable.hpp"

#include "Chemistry/catalogs/ChemistryInfo.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;
using Rows = ClusterTypeRows;

namespace {

constexpr std::string_view T = Rows::table;

// The column may not hold NULL, and in SQL "= NULL" matches no row, so the same empty text serves
// both for storing and for searching.
std::string moleculeText(const std::optional<Support::UUID>& molecule) {
    return molecule ? molecule->uuidString() : std::string();
}

// Values are bound in the order of the placeholders: new text, build, stamp, then the key. Two
// rows sharing the uuid are both changed, yet the count is then 2 and the result false, so false
// does not mean that nothing was written.
bool updateColumn(Rows::Id column, const std::string& text, const Support::UUID& key, SQLite::Database& db) {
    const auto equals = [](Rows::Id c) { return q(Rows::columns[c].name) + " = ?"; };
    return execute(db,
                   "UPDATE " + q(T) + " SET " + equals(column) + ", " + equals(Rows::build) + ", " +
                       equals(Rows::updatedAt) + " WHERE " + equals(Rows::uuid),
                   {text, ChemistryInfo::buildNumber(), dateText(Support::Date::now()), key.uuidString()}) == 1;
}

} // namespace

ClusterType ClusterTypeRows::itemFrom(const RowReader& row) {
    ClusterType t;
    // A stored text that is no UUID gives a different value on each read, so such an item cannot
    // be used to find its row again.
    t.uuid = row.uuidOrFresh(uuid);
    t.clusterId = row.integer(id);
    t.ionUUID = row.uuidOrFresh(ion);
    t.clusterUUID = row.uuidOrFresh(cluster);
    // The empty text does not parse and so becomes an absent molecule; NULL fails the read
    // instead.
    t.moleculeUUID = Support::UUID::parse(row.text(molecule));
    t.group = row.text(group);
    t.name = row.text(clusterName);
    // Two outcomes are kept apart here: a decoder that throws makes the whole row unreadable,
    // while one that returns no colour falls back to the label colour.
    t.color = row.decoded(color, [](const std::vector<uint8_t>& blob) { return Color::fromBlob(blob); })
                  .value_or(Color::label());
    t.createdOn = row.text(createdOn);
    t.privateAccess = row.boolean(privateAccess);
    t.isDefault = row.boolean(isDefault);
    return t;
}

// One value per column in Id order, 13 in all. Build and stamp are taken at the time of the call,
// not from the item.
std::vector<Bound> ClusterTypeRows::values(const ClusterType& t, SQLite::Database&) {
    return {t.uuid.uuidString(), t.clusterId, t.createdOn, t.ionUUID.uuidString(), t.clusterUUID.uuidString(),
            moleculeText(t.moleculeUUID), t.group, t.name, t.color.blobValue(), t.privateAccess, t.isDefault,
            ChemistryInfo::buildNumber(), dateText(Support::Date::now())};
}

std::vector<Bound> ClusterTypeRows::updateValues(const ClusterType& t, SQLite::Database& db) {
    auto all = values(t, db);
    // Drops position 10, leaving 12 values that line up with updatedColumns. The index is valid
    // only while values() keeps the Id order.
    all.erase(all.begin() + isDefault);
    return all;
}

// SQLite adds a NOT NULL column only with a non-NULL default. Existing rows get the empty text,
// which reads as a fresh UUID until a real cluster is stored.
bool ClusterTypeTable::addClusterColumn(SQLite::Database& db) { return addColumn(db, T, Rows::columns[Rows::cluster], "''"); }
bool ClusterTypeTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, T, Rows::columns[Rows::isDefault], "0");
}

std::vector<std::string> ClusterTypeTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addClusterColumn(db)) added.emplace_back("cluster");
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    return added;
}

void ClusterTypeTable::moveMoleculeToCluster(SQLite::Database& db) {
    static constexpr std::array<std::string_view, 2> wanted{"uuid", "molecule"};
    // All rows are read into memory first, so no select is open on the table while its rows are
    // being updated.
    const auto rows = selectRows(db, T, wanted, "SELECT " + q("uuid") + ", " + q("molecule") + " FROM " + q(T), {},
                                 [](const RowReader& row) { return std::pair{row.text(0), row.text(1)}; });
    inSavepoint(db, "clusterTypeMove", [&] {
        for (const auto& [key, moleculeText] : rows) {
            const auto moved = Support::UUID::parse(moleculeText);
            const auto row = Support::UUID::parse(key);
            // A moved row has an empty molecule, so running the step again skips it and keeps its
            // cluster.
            if (!moved || !row) continue; // nothing to move
            (void)updateCluster(*moved, *row, db);
            (void)updateMolecule(std::nullopt, *row, db);
        }
    });
}

std::vector<ClusterType> ClusterTypeTable::clusterTypesWithIon(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(Rows::ion), {key.uuidString()});
}
std::vector<ClusterType> ClusterTypeTable::clusterTypesWithCluster(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(Rows::cluster), {key.uuidString()});
}
std::vector<ClusterType> ClusterTypeTable::clusterTypesWithMolecule(const Support::UUID& key, SQLite::Database& db) {
    return select(db, " WHERE " + equals(Rows::molecule), {key.uuidString()});
}

std::vector<ClusterType> ClusterTypeTable::clusterTypes(const Support::UUID& ionUUID, const Support::UUID& clusterUUID,
                                                        const std::optional<Support::UUID>& moleculeUUID,
                                                        SQLite::Database& db) {
    // With no molecule the third value is the empty text, so only rows stored without a molecule
    // match, not rows with any molecule.
    return select(db, " WHERE " + equals(Rows::ion) + " AND " + equals(Rows::cluster) + " AND " + equals(Rows::molecule),
                  {ionUUID.uuidString(), clusterUUID.uuidString(), moleculeText(moleculeUUID)});
}

bool ClusterTypeTable::updateIon(const Support::UUID& value, const Support::UUID& key, SQLite::Database& db) {
    return updateColumn(Rows::ion, value.uuidString(), key, db);
}
bool ClusterTypeTable::updateCluster(const Support::UUID& value, const Support::UUID& key, SQLite::Database& db) {
    return updateColumn(Rows::cluster, value.uuidString(), key, db);
}
bool ClusterTypeTable::updateMolecule(const std::optional<Support::UUID>& value, const Support::UUID& key,
                                      SQLite::Database& db) {
    return updateColumn(Rows::molecule, moleculeText(value), key, db);
}

} // namespace Chemistry

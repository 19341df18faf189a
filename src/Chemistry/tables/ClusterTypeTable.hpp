#pragma once
// The "ClusterType" table of the reference database: one row per cluster type
// with the line types it is made of (ion, cluster and optional molecule, as
// UUID texts; the empty text for no molecule), its name, group and colour.
// The table has no key: nothing keeps two rows from sharing a uuid, so a
// uuid counts as stored only when exactly one row has it. Libraries write
// their members through it (a member whose uuid has rows is updated, never
// inserted again; an update rewrites every row of the uuid but its
// "isDefault"); the migration adds "cluster" (moving each row's molecule
// there) and "isDefault". Every failure is a ReferenceDatabaseError.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/tables/ItemTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// The columns and row form of "ClusterType" (ItemTable.hpp).
struct ClusterTypeRows {
    using Item = ClusterType;
    static constexpr std::string_view table = "ClusterType";
    static constexpr std::string_view keyColumn = "uuid";
    static constexpr std::string_view nameColumn = "clusterName";
    static constexpr std::string_view dictionaryName = "ClusterType";
    enum Id : size_t {
        uuid, id, createdOn, ion, cluster, molecule, group, clusterName, color, privateAccess, isDefault, build,
        updatedAt, columnCount
    };
    static constexpr std::array<ChemistryTable::Column, columnCount> columns{{
        {"uuid", "TEXT"}, {"id", "INTEGER"}, {"createdOn", "TEXT"}, {"ion", "TEXT"}, {"cluster", "TEXT"},
        {"molecule", "TEXT"}, {"group", "TEXT"}, {"clusterName", "TEXT"}, {"color", "BLOB"},
        {"privateAccess", "INTEGER"}, {"isDefault", "INTEGER"}, {"build", "INTEGER"}, {"updatedAt", "TEXT"},
    }};
    // An update leaves "isDefault" alone.
    static constexpr std::array<std::string_view, columnCount - 1> updatedColumns{
        "uuid", "id", "createdOn", "ion", "cluster", "molecule", "group", "clusterName", "color", "privateAccess",
        "build", "updatedAt"};
    static Support::UUID keyOf(const Item& item) { return item.uuid; }
    static Item itemFrom(const ChemistryTable::RowReader& row);
    static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db);
    static std::vector<ChemistryTable::Bound> updateValues(const Item& item, SQLite::Database& db);
};

struct ClusterTypeTable : ItemTable<ClusterTypeRows> {
    // Each adds its column unless present; true when it did.
    static bool addClusterColumn(SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    // Both adders; the names of the columns added.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);
    // The step after "cluster" was added: each row's molecule becomes its
    // cluster and the molecule is cleared; a row whose molecule is no UUID
    // stays as it is. All rows or none.
    static void moveMoleculeToCluster(SQLite::Database& db);

    static std::vector<Item> clusterTypesWithIon(const Support::UUID& ion, SQLite::Database& db);
    static std::vector<Item> clusterTypesWithCluster(const Support::UUID& cluster, SQLite::Database& db);
    static std::vector<Item> clusterTypesWithMolecule(const Support::UUID& molecule, SQLite::Database& db);
    // Same ion and cluster, and this molecule (no molecule: rows stored without one).
    static std::vector<Item> clusterTypes(const Support::UUID& ion, const Support::UUID& cluster,
                                          const std::optional<Support::UUID>& molecule, SQLite::Database& db);
    // One column of the uuid's rows (and the stamps); true when exactly one row changed.
    static bool updateIon(const Support::UUID& ion, const Support::UUID& uuid, SQLite::Database& db);
    static bool updateCluster(const Support::UUID& cluster, const Support::UUID& uuid, SQLite::Database& db);
    static bool updateMolecule(const std::optional<Support::UUID>& molecule, const Support::UUID& uuid,
                               SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ClusterTypeTable>);

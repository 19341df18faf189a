#pragma once
// The "ClusterType" table of the reference database: one row per cluster type
// with the line types it is made of (ion, cluster and optional molecule, as
// UUID texts; the empty text for no molecule), its name, group and colour.
// The table has no key: nothing keeps two rows from sharing a uuid, so a
// uuid counts as stored only when exactly one row has it. Libraries write
// their members through it (a member whose uuid has rows is updated, never
// inserted again); the migration adds "cluster" (moving each row's molecule
// there) and "isDefault". Every failure is a ReferenceDatabaseError.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct ClusterTypeTable {
    using Item = ClusterType;
    static constexpr std::string_view table = "ClusterType";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // Each adds its column unless present; true when it did.
    static bool addClusterColumn(SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    // Both adders; the names of the columns added.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);
    // The step after "cluster" was added: each row's molecule becomes its
    // cluster and the molecule is cleared; a row whose molecule is no UUID
    // stays as it is. All rows or none.
    static void moveMoleculeToCluster(SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }
    static void insert(const Item& item, SQLite::Database& db);
    // Rewrites every row of the uuid but its "isDefault"; true when exactly one row changed.
    static bool update(const Item& item, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.uuid}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // The rows whose "clusterName" equals the name.
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    // Not supported by this table (a programming error).
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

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

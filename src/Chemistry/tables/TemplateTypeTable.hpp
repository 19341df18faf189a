#pragma once
// The "TemplateType" table of the reference database: one row per template
// type of the spectrum templates, keyed by its uuid, with the line type it
// expects (resolved on every write: a line type that neither the line-type
// cache nor the connection's "LineType" table knows is stored as the built-in
// hydrogen cation), its detection model, mass margin, colour and line-shape
// model. Rows are written with "id" -1 and stamped with the build number and
// the time. The spectrum-template tables write and read their members through
// it; the line-type maintenance re-points and deletes rows. Every failure is
// a ReferenceDatabaseError; a row that cannot be read names its column.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/samples/TemplateType.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct TemplateTypeTable {
    using Item = TemplateType;
    static constexpr std::string_view table = "TemplateType";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // Each adds its column (INTEGER NOT NULL DEFAULT 0) unless present; true when it did.
    static bool addPrivateAccessColumn(SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.uuid, db); }
    // Rewrites the row of the uuid (all but "id"); true when exactly one row changed.
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.uuid}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    // The first row of each uuid, in list order (a uuid given twice twice, one without a row left out).
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // Not supported by this table (programming errors).
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    // The uuids of the rows that expect each line type, in the order of the
    // line types (read from those two columns alone).
    static std::vector<Support::UUID> templateTypeUUIDs(const std::vector<Support::UUID>& lineTypeUUIDs,
                                                        SQLite::Database& db);
    // The rows that expect the line type; for several, the groups in order.
    static std::vector<Item> templateTypes(const Support::UUID& lineTypeUUID, SQLite::Database& db);
    static std::vector<Item> templateTypes(const std::vector<Support::UUID>& lineTypeUUIDs, SQLite::Database& db);
    // Points the row at another line type; true when exactly one row changed.
    static bool replaceLineType(const Support::UUID& lineType, const Support::UUID& templateType,
                                SQLite::Database& db);

    // The line type a row stores for the template type (see above).
    static Support::UUID storedLineType(const Support::UUID& lineTypeUUID, SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::TemplateTypeTable>);

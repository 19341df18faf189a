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

#include <array>
#include <vector>

#include "Chemistry/samples/TemplateType.hpp"
#include "Chemistry/tables/ItemTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// The columns and row form of "TemplateType" (ItemTable.hpp).
struct TemplateTypeRows {
    using Item = TemplateType;
    static constexpr std::string_view table = "TemplateType";
    static constexpr std::string_view keyColumn = "uuid";
    static constexpr std::string_view nameQueryMessage = "Method must not be called on TemplateTypeTable";
    static constexpr std::string_view dictionaryName = "TemplateType";
    enum Id : size_t {
        uuid, id, lineTypeUUID, createdOn, detectionProbability, controlParameter, thresholdModel,
        controlParameterThresholds, canTrigger, massMargin, color, lineShapeModel, privateAccess, isDefault, build,
        updatedAt, columnCount
    };
    static constexpr std::array<ChemistryTable::Column, columnCount> columns{{
        {"uuid", "TEXT", false, true}, {"id", "INTEGER"}, {"lineTypeUUID", "TEXT"}, {"createdOn", "TEXT"},
        {"detectionProbability", "REAL"}, {"controlParameter", "INTEGER"}, {"thresholdModel", "INTEGER"},
        {"controlParameterThresholds", "BLOB"}, {"canTrigger", "INTEGER"}, {"massMargin", "REAL"}, {"color", "BLOB"},
        {"lineShapeModel", "INTEGER"}, {"privateAccess", "INTEGER"}, {"isDefault", "INTEGER"}, {"build", "INTEGER"},
        {"updatedAt", "TEXT"},
    }};
    // Rows are written with "id" -1, which an update leaves alone.
    static constexpr std::array<std::string_view, columnCount - 1> updatedColumns{
        "uuid",       "lineTypeUUID", "createdOn",      "detectionProbability", "controlParameter",
        "thresholdModel", "controlParameterThresholds", "canTrigger", "massMargin", "color",
        "lineShapeModel", "privateAccess", "isDefault",  "build",                "updatedAt"};
    static Support::UUID keyOf(const Item& item) { return item.uuid; }
    static Item itemFrom(const ChemistryTable::RowReader& row);
    static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db);
    static std::vector<ChemistryTable::Bound> updateValues(const Item& item, SQLite::Database& db);
    // The rows' line-type identifiers become those of the line types the
    // connection's line-type table finds for them.
    static void resolved(std::vector<Item>& items, SQLite::Database& db);
};

struct TemplateTypeTable : ItemTable<TemplateTypeRows> {
    // Each adds its column (INTEGER NOT NULL DEFAULT 0) unless present; true when it did.
    static bool addPrivateAccessColumn(SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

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

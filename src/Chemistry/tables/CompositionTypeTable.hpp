#pragma once
// The "CompositionType" table of the reference database: one row per dust
// composition class, keyed by its uuid text, with its identifiers, density
// (a 32-bit float, widened when stored), IDL colour and colour. Composition
// libraries write their members through it; the migration adds "isDefault".
// Every failure is a ReferenceDatabaseError.

#include <array>
#include <string>
#include <vector>

#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/tables/ItemTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// The columns and row form of "CompositionType" (ItemTable.hpp).
struct CompositionTypeRows {
    using Item = CompositionType;
    static constexpr std::string_view table = "CompositionType";
    static constexpr std::string_view keyColumn = "uuid";
    static constexpr std::string_view nameColumn = "name";
    static constexpr std::string_view dictionaryName = "CompositionType";
    enum Id : size_t {
        uuid, name, id, dbID, mainTypeID, subTypeID, typeDescription, density, idlColorTable, idlColor, color,
        privateAccess, isDefault, updatedAt, columnCount
    };
    static constexpr std::array<ChemistryTable::Column, columnCount> columns{{
        {"uuid", "TEXT", false, true}, {"name", "TEXT"}, {"id", "INTEGER"}, {"dbID", "INTEGER", true},
        {"mainTypeID", "INTEGER"}, {"subTypeID", "INTEGER"}, {"typeDescription", "TEXT"}, {"density", "REAL"},
        {"idlColorTable", "INTEGER", true}, {"idlColor", "INTEGER", true}, {"color", "BLOB"},
        {"privateAccess", "INTEGER"}, {"isDefault", "INTEGER"}, {"updatedAt", "TEXT"},
    }};
    static Support::UUID keyOf(const Item& item) { return item.uuid; }
    static Item itemFrom(const ChemistryTable::RowReader& row);
    static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db);
};

struct CompositionTypeTable : ItemTable<CompositionTypeRows> {
    // Adds "isDefault" unless present; true when it did.
    static bool addIsDefaultColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::CompositionTypeTable>);

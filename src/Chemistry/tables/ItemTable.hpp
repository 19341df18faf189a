#pragma once
// What the member tables of the reference database ("ClusterType",
// "CompositionType", "Contamination", "TemplateType", "Reference") do alike,
// written once over the table's column list: a member table derives from
// ItemTable<Rows>, where `Rows` names the record, the table and its key
// column, the columns in the order of the create statement, the record of a
// row and the values of a record:
//
//   struct ReferenceRows {
//       using Item = Reference;
//       static constexpr std::string_view table = "Reference";
//       static constexpr std::string_view keyColumn = "id";
//       static const std::array<ChemistryTable::Column, 19> columns;
//       static Support::UUID key(const Item& item);
//       static Item itemFrom(const ChemistryTable::RowReader& row);
//       static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db); // every column
//   };
//
// A kind may further give `updatedColumns` and `updateValues(item, db)` (an
// update that leaves columns alone), `nameColumn` (the column the read by
// name compares; without it that read is a programming error with the text
// `nameQueryMessage`), `dictionaryName` (the record named in the name index's
// programming error) and `resolved(items, db)` (what every read passes its
// rows through).
//
// A uuid counts as stored only when exactly one row has it; reads by a list of
// uuids give the first row of each, in list order, and leave out those
// without one. Every failure is a ReferenceDatabaseError; a row that cannot be
// read names table and column.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

template <typename Rows>
struct ItemTable {
    using Item = typename Rows::Item;
    static constexpr std::string_view table = Rows::table;
    static constexpr std::string_view keyColumn = Rows::keyColumn;

    static void drop(SQLite::Database& db) { Support::ReferenceDatabaseSQL::dropTable(db, table); }
    static void create(SQLite::Database& db) { ChemistryTable::createTable(db, table, Rows::columns); }
    static bool tableExists(SQLite::Database& db) { return Support::ReferenceDatabaseSQL::tableExists(db, table); }
    static bool columnExists(const std::string& column, SQLite::Database& db) {
        return Support::ReferenceDatabaseSQL::columnExists(db, table, column);
    }

    static bool exists(const Support::UUID& uuid, SQLite::Database& db) {
        return ChemistryTable::countRows(db, table, Rows::keyColumn, uuid.uuidString()) == 1;
    }
    static bool exists(const Item& item, SQLite::Database& db) { return exists(Rows::keyOf(item), db); }

    static void insert(const Item& item, SQLite::Database& db) {
        ChemistryTable::execute(db, ChemistryTable::insertStatement(table, names()), Rows::values(item, db));
    }
    // Rewrites the row of the record's uuid; true when exactly one row changed.
    static bool update(const Item& item, SQLite::Database& db) { return update(item, Rows::keyOf(item), db); }
    // Rewrites the row of `uuid` with the record (its own uuid included).
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db) {
        std::vector<ChemistryTable::Bound> values;
        std::string sql;
        if constexpr (requires { Rows::updatedColumns; }) {
            values = Rows::updateValues(item, db);
            sql = ChemistryTable::updateStatement(table, Rows::updatedColumns, Rows::keyColumn);
        } else {
            values = Rows::values(item, db);
            sql = ChemistryTable::updateStatement(table, names(), Rows::keyColumn);
        }
        values.emplace_back(uuid.uuidString());
        return ChemistryTable::execute(db, sql, values) == 1;
    }
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({Rows::keyOf(item)}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        for (const auto& uuid : uuids) Support::ReferenceDatabaseSQL::deleteRows(db, table, Rows::keyColumn, uuid.uuidString());
    }

    static std::vector<Item> queryAll(SQLite::Database& db) { return select(db, "", {}); }
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db) {
        auto rows = select(db, " WHERE " + ChemistryTable::q(Rows::keyColumn) + " = ?", {uuid.uuidString()});
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        std::vector<Item> found;
        for (const auto& uuid : uuids)
            if (auto item = query(uuid, db)) found.push_back(std::move(*item));
        return found;
    }
    static std::vector<Item> query(const std::string& name, SQLite::Database& db) {
        if constexpr (requires { Rows::nameColumn; })
            return select(db, " WHERE " + ChemistryTable::q(Rows::nameColumn) + " = ?", {name});
        else
            ChemistryTable::unsupported(std::string(Rows::nameQueryMessage));
    }
    // Not supported by these tables (a programming error).
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database&) {
        ChemistryTable::unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on " +
                                    std::string(Rows::dictionaryName));
    }

protected:
    static constexpr auto names() { return ChemistryTable::columnNames(Rows::columns); }
    // "<column> = ?"
    static std::string equals(size_t column) { return ChemistryTable::q(Rows::columns[column].name) + " = ?"; }
    // The records of the selected rows (values bound in order).
    static std::vector<Item> select(SQLite::Database& db, const std::string& where,
                                    std::initializer_list<ChemistryTable::Bound> values) {
        static constexpr auto columnNames = names();
        auto items = ChemistryTable::selectRows(db, table, columnNames, "SELECT * FROM " + ChemistryTable::q(table) + where,
                                                values, Rows::itemFrom);
        if constexpr (requires { Rows::resolved(items, db); }) Rows::resolved(items, db);
        return items;
    }
};

} // namespace Chemistry

#include "Chemistry/tables/CompositionTypeTable.hpp"

#include <array>

#include "Chemistry/tables/ChemistryTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = CompositionTypeTable::table;

enum Id : size_t {
    uuid, name, id, dbID, mainTypeID, subTypeID, typeDescription, density, idlColorTable, idlColor, color,
    privateAccess, isDefault, updatedAt, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"name", "TEXT"},
    {"id", "INTEGER"},
    {"dbID", "INTEGER", true},
    {"mainTypeID", "INTEGER"},
    {"subTypeID", "INTEGER"},
    {"typeDescription", "TEXT"},
    {"density", "REAL"},
    {"idlColorTable", "INTEGER", true},
    {"idlColor", "INTEGER", true},
    {"color", "BLOB"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"updatedAt", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

CompositionType compositionTypeFrom(const RowReader& row) {
    CompositionType t;
    t.uuid = row.uuidOrFresh(uuid);
    t.name = row.text(name);
    t.typeId = row.integer(id);
    t.dbID = row.optionalInteger(dbID);
    t.mainTypeID = row.integer(mainTypeID);
    t.subTypeID = row.integer(subTypeID);
    t.typeDescription = row.text(typeDescription);
    t.density = static_cast<float>(row.real(density));
    t.idlColorTable = row.optionalInteger(idlColorTable);
    t.idlColor = row.optionalInteger(idlColor);
    t.color = row.decoded(color, [](const std::vector<uint8_t>& blob) { return Color::fromBlob(blob); })
                  .value_or(Color::label());
    t.privateAccess = row.boolean(privateAccess);
    t.isDefault = row.boolean(isDefault);
    return t;
}

std::vector<CompositionType> select(SQLite::Database& db, const std::string& where,
                                    std::initializer_list<Bound> values) {
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, values, compositionTypeFrom);
}

// The fourteen values in column order.
int write(const std::string& sql, const CompositionType& t, const std::optional<std::string>& key,
          SQLite::Database& db) {
    const std::vector<Bound> values{t.uuid.uuidString(), t.name, t.typeId, Bound(t.dbID), t.mainTypeID,
                                    t.subTypeID, t.typeDescription, double(t.density), Bound(t.idlColorTable),
                                    Bound(t.idlColor), t.color.blobValue(), t.privateAccess, t.isDefault,
                                    dateText(Support::Date::now())};
    return SQL::withStatement(db, sql, [&](SQLite::Statement& s) {
        int index = 1;
        for (const auto& value : values) value.bind(s, index++);
        if (key) s.bind(index, *key);
        return s.exec();
    });
}

} // namespace

void CompositionTypeTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void CompositionTypeTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool CompositionTypeTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool CompositionTypeTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}
bool CompositionTypeTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[isDefault], "0");
}
std::vector<std::string> CompositionTypeTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

bool CompositionTypeTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return countRows(db, T, "uuid", key.uuidString()) == 1;
}

void CompositionTypeTable::insert(const CompositionType& t, SQLite::Database& db) {
    std::string columnList, marks;
    for (const auto& column : columns) {
        columnList += (columnList.empty() ? "" : ", ") + q(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    write("INSERT INTO " + q(T) + " (" + columnList + ") VALUES (" + marks + ")", t, std::nullopt, db);
}

bool CompositionTypeTable::update(const CompositionType& t, SQLite::Database& db) {
    std::string assignments;
    for (const auto& column : columns) assignments += (assignments.empty() ? "" : ", ") + q(column.name) + " = ?";
    return write("UPDATE " + q(T) + " SET " + assignments + " WHERE " + q("uuid") + " = ?", t, t.uuid.uuidString(),
                 db) == 1;
}

void CompositionTypeTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& key : uuids) SQL::deleteRows(db, T, "uuid", key.uuidString());
}

std::vector<CompositionType> CompositionTypeTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<CompositionType> CompositionTypeTable::query(const Support::UUID& key, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + q("uuid") + " = ?", {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<CompositionType> CompositionTypeTable::query(const std::vector<Support::UUID>& uuids,
                                                         SQLite::Database& db) {
    std::vector<CompositionType> types;
    for (const auto& key : uuids)
        if (auto found = query(key, db)) types.push_back(std::move(*found));
    return types;
}

std::vector<CompositionType> CompositionTypeTable::query(const std::string& text, SQLite::Database& db) {
    return select(db, " WHERE " + q("name") + " = ?", {text});
}

std::map<std::string, Support::UUID> CompositionTypeTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on CompositionType");
}

} // namespace Chemistry

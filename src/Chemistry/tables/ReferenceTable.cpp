#include "Chemistry/tables/ReferenceTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = ReferenceTable::table;

enum Id : size_t {
    id, type, key, author, journal, publisher, school, institution, organization, title, booktitle, note, year,
    volume, pages, url, doi, build, updatedAt, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"id", "TEXT", false, true},
    {"type", "INTEGER"},
    {"key", "TEXT", true},
    {"author", "TEXT", true},
    {"journal", "TEXT", true},
    {"publisher", "TEXT", true},
    {"school", "TEXT", true},
    {"institution", "TEXT", true},
    {"organization", "TEXT", true},
    {"title", "TEXT", true},
    {"booktitle", "TEXT", true},
    {"note", "TEXT", true},
    {"year", "TEXT", true},
    {"volume", "TEXT", true},
    {"pages", "TEXT", true},
    {"url", "TEXT", true},
    {"doi", "TEXT", true},
    {"build", "INTEGER"},
    {"updatedAt", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

// The optional texts, column "key" to "doi" in order.
constexpr std::array<std::optional<std::string> Reference::*, 15> texts{
    &Reference::key,       &Reference::author, &Reference::journal, &Reference::publisher, &Reference::school,
    &Reference::institution, &Reference::organization, &Reference::title, &Reference::booktitle, &Reference::note,
    &Reference::year,      &Reference::volume, &Reference::pages,   &Reference::url,       &Reference::doi,
};

std::vector<Bound> values(const Reference& r) {
    std::vector<Bound> list{r.id().uuidString(), Support::DatabaseValue<ReferenceType>::toDatabase(r.type)};
    for (const auto field : texts) list.emplace_back(r.*field);
    list.emplace_back(ChemistryInfo::buildNumber());
    list.emplace_back(dateText(Support::Date::now()));
    return list;
}

Reference referenceFrom(const RowReader& row) {
    Reference r(row.uuidOrFresh(id), Support::DatabaseValue<ReferenceType>::fromDatabase(row.integer(type)));
    for (size_t i = 0; i < texts.size(); ++i) r.*texts[i] = row.optionalText(key + i);
    return r;
}

std::vector<Reference> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> bound) {
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, bound, referenceFrom);
}

} // namespace

void ReferenceTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void ReferenceTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool ReferenceTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool ReferenceTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool ReferenceTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return countRows(db, T, "id", uuid.uuidString()) == 1;
}

void ReferenceTable::insert(const Reference& r, SQLite::Database& db) {
    std::string columnList, marks;
    for (const auto& column : columns) {
        columnList += (columnList.empty() ? "" : ", ") + q(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    execute(db, "INSERT INTO " + q(T) + " (" + columnList + ") VALUES (" + marks + ")", values(r));
}

bool ReferenceTable::update(const Reference& r, SQLite::Database& db) {
    std::string assignments;
    for (const auto& column : columns) assignments += (assignments.empty() ? "" : ", ") + q(column.name) + " = ?";
    auto bound = values(r);
    bound.emplace_back(r.id().uuidString());
    return execute(db, "UPDATE " + q(T) + " SET " + assignments + " WHERE " + q("id") + " = ?", bound) == 1;
}

void ReferenceTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& uuid : uuids) SQL::deleteRows(db, T, "id", uuid.uuidString());
}

std::vector<Reference> ReferenceTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<Reference> ReferenceTable::query(const Support::UUID& uuid, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + q("id") + " = ?", {uuid.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<Reference> ReferenceTable::query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    std::vector<Reference> found;
    for (const auto& uuid : uuids)
        if (auto r = query(uuid, db)) found.push_back(std::move(*r));
    return found;
}

std::vector<Reference> ReferenceTable::query(const std::string&, SQLite::Database&) {
    unsupported("type method can not be called on ReferenceTable types");
}

std::map<std::string, Support::UUID> ReferenceTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on Reference");
}

} // namespace Chemistry

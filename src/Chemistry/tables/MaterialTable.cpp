/*
 * Turns materials into rows of one SQLite table and back. Two column orders are at work: the
 * enum's order, which follows the table and serves reading, and writeOrder, which serves the
 * INSERT and UPDATE texts and their bound values. Writes go through values(), full-row reads
 * through select() and materialFrom(). A freshly created table has no "name" column, so the adder
 * has to run before the first insert or update, as both name that column.
 */
#include "Chemistry/tables/MaterialTable.hpp"

#include <algorithm>
#include <array>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/formatting/CanonicalText.hpp"
#include "Support/formatting/Collation.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = MaterialTable::table;

// Positions in the columns array and in a row read with SELECT *. "name" must stay last: its
// value, 12, is also the number of columns that create() makes.
enum Id : size_t {
    id, material, batch, sample, producer, produced, density, isCoated, coating, coatingThickness, coatingDensity,
    note, name, columnCount
};

// The created layout is the first twelve; "name" comes with the adder.
constexpr std::array<Column, columnCount> columns{{
    {"id", "TEXT", false, true},
    {"material", "TEXT"},
    {"batch", "TEXT", true},
    {"sample", "TEXT", true},
    {"producer", "TEXT", true},
    {"produced", "TEXT", true},
    {"density", "REAL", true},
    {"isCoated", "INTEGER"},
    {"coating", "TEXT", true},
    {"coatingThickness", "REAL", true},
    {"coatingDensity", "REAL", true},
    {"note", "TEXT", true},
    {"name", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

// The values of the written columns in the stored order: "id", "name", then the rest.
constexpr std::array<Id, columnCount> writeOrder{id, name, material, batch, sample, producer, produced,
                                                 density, isCoated, coating, coatingThickness, coatingDensity, note};

// A measurement is stored as a bare number, so it is first brought to the column's unit: 1 g/cm³
// becomes 1000. An absent one stays absent and is written as NULL.
std::optional<double> stored(const std::optional<DensityMeasurement>& value) {
    if (!value) return std::nullopt;
    return value->converted(CustomUnits::UnitDensity::kilogramsPerCubicMeter()).value;
}
std::optional<double> stored(const std::optional<LengthMeasurement>& value) {
    if (!value) return std::nullopt;
    return value->converted(CustomUnits::UnitLength::meters()).value;
}

// Fills the slots by column id, then hands them out in writeOrder, so the result lines up with
// columnList() and with the assignments in update().
std::vector<Bound> values(const Material& m) {
    std::array<Bound, columnCount> byColumn;
    byColumn[id] = m.id().uuidString();
    byColumn[name] = m.name;
    byColumn[material] = m.material;
    byColumn[batch] = Bound(m.batch);
    byColumn[sample] = Bound(m.sample);
    byColumn[producer] = Bound(m.producer);
    // Without a date the slot keeps its default Bound, which is NULL.
    if (m.produced) byColumn[produced] = dateText(*m.produced);
    byColumn[density] = Bound(stored(m.density()));
    byColumn[isCoated] = m.isCoated;
    byColumn[coating] = Bound(m.coating);
    byColumn[coatingThickness] = Bound(stored(m.coatingThickness()));
    byColumn[coatingDensity] = Bound(stored(m.coatingDensity()));
    byColumn[note] = Bound(m.note);
    std::vector<Bound> list;
    // Each slot is moved from, so writeOrder must list every column exactly once; a repeated one
    // would bind an emptied value.
    for (const auto column : writeOrder) list.push_back(std::move(byColumn[column]));
    return list;
}

// NULL is tested first, so the date is only read where there is a text to parse.
std::optional<Support::Date> optionalDate(const RowReader& row, size_t column) {
    if (row.isNull(column)) return std::nullopt;
    return row.date(column);
}

// The three measurements are passed as nullopt and set afterwards, when the stored number has its
// unit again.
Material materialFrom(const RowReader& row) {
    Material m(row.uuidOrFresh(id), row.text(name), row.text(material), row.optionalText(batch),
               row.optionalText(sample), row.optionalText(producer), optionalDate(row, produced), std::nullopt,
               row.boolean(isCoated), row.optionalText(coating), std::nullopt, std::nullopt, row.optionalText(note),
               std::nullopt, std::nullopt);
    // The test is for presence, not for the value, so a stored 0.0 is still set as a measurement.
    if (const auto value = row.optionalReal(density)) m.setDensity(CustomUnits::density(*value));
    if (const auto value = row.optionalReal(coatingThickness)) m.setCoatingThickness(CustomUnits::meters(*value));
    if (const auto value = row.optionalReal(coatingDensity)) m.setCoatingDensity(CustomUnits::density(*value));
    return m;
}

// The where text is put straight after the table name, so it is either empty or starts with a
// space. Values belong in bound, one for each question mark.
std::vector<Material> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> bound) {
    // SELECT * returns the columns in table order. This matches names because SQLite appends an
    // added column at the end, where the enum has "name".
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, bound, materialFrom);
}

std::string columnList() {
    std::string text;
    for (const auto column : writeOrder) text += (text.empty() ? "" : ", ") + q(columns[column].name);
    return text;
}

} // namespace

void MaterialTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void MaterialTable::create(SQLite::Database& db) {
    // The span ends before index 12, so it covers "id" to "note" and leaves "name" to the adder.
    createTable(db, T, std::span<const Column>(columns.data(), name));
}
bool MaterialTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool MaterialTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}
// SQLite adds a NOT NULL column to an existing table only with a default that is not NULL; rows
// already there take that default.
bool MaterialTable::addNameColumnIfNeeded(SQLite::Database& db) { return addColumn(db, T, columns[name], "''"); }
std::vector<std::string> MaterialTable::addMissingColumns(SQLite::Database& db) {
    if (addNameColumnIfNeeded(db)) return {"name"};
    return {};
}

bool MaterialTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return countRows(db, T, "id", key.uuidString()) == 1;
}

// The thirteen marks, the column list and the values all have the length of writeOrder. This is a
// plain INSERT, so an id that is already stored is an error and not a replacement.
void MaterialTable::insert(const Material& m, SQLite::Database& db) {
    std::string marks;
    for (size_t i = 0; i < columnCount; ++i) marks += marks.empty() ? "?" : ", ?";
    execute(db, "INSERT INTO " + q(T) + " (" + columnList() + ") VALUES (" + marks + ")", values(m));
}

// The "id" column is assigned too, so a material whose own id differs from the key gives the row
// that new id. The result is false when no row has the key.
bool MaterialTable::update(const Material& m, const Support::UUID& key, SQLite::Database& db) {
    std::string assignments;
    for (const auto column : writeOrder) assignments += (assignments.empty() ? "" : ", ") + q(columns[column].name) + " = ?";
    auto bound = values(m);
    // The key must be bound last: the thirteen assignments take the first marks and the WHERE
    // clause takes the fourteenth.
    bound.emplace_back(key.uuidString());
    return execute(db, "UPDATE " + q(T) + " SET " + assignments + " WHERE " + q("id") + " = ?", bound) == 1;
}

void MaterialTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& key : uuids) SQL::deleteRows(db, T, "id", key.uuidString());
}

std::vector<Material> MaterialTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<Material> MaterialTable::query(const Support::UUID& key, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + q("id") + " = ?", {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Runs one query per id, so the result follows the order of the list and not of the table. Ids
// without a row are left out, and an id given twice yields its material twice.
std::vector<Material> MaterialTable::query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    std::vector<Material> found;
    for (const auto& key : uuids)
        if (auto m = query(key, db)) found.push_back(std::move(*m));
    return found;
}

// SQLite compares the stored text here, without the canonical composition that materialKinds()
// applies.
std::vector<Material> MaterialTable::query(const std::string& kind, SQLite::Database& db) {
    return select(db, " WHERE " + q("material") + " = ?", {kind});
}

std::map<std::string, Support::UUID> MaterialTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on MaterialTable");
}

std::vector<std::string> MaterialTable::materialKinds(SQLite::Database& db) {
    static constexpr std::array<std::string_view, 1> kindColumn{"material"};
    const auto kinds = selectRows(db, T, kindColumn, "SELECT " + q("material") + " FROM " + q(T), {},
                                  [](const RowReader& row) { return row.text(0); });
    // Two lists run side by side: seen holds the composed form used for comparing, distinct the
    // spelling as first stored. An "é" stored as one character and later as "e" plus a combining
    // accent gives one entry, in the first spelling.
    std::vector<std::string> distinct, seen;
    for (const auto& kind : kinds) {
        // Canonically equivalent kinds are one kind.
        auto key = Support::canonicalComposition(kind).value_or(kind);
        // The search has to come before the move below, which empties key.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        distinct.push_back(kind);
    }
    return distinct;
}

// Reads only the two columns it needs, so the row indexes are 0 and 1 and not the enum's. The pair
// is turned round on the way, from (id, kind) to (kind, id).
std::vector<std::pair<std::string, Support::UUID>> MaterialTable::materialList(SQLite::Database& db) {
    static constexpr std::array<std::string_view, 2> listColumns{"id", "material"};
    const auto rows = selectRows(db, T, listColumns, "SELECT " + q("id") + ", " + q("material") + " FROM " + q(T), {},
                                 [](const RowReader& row) { return std::pair(row.text(0), row.text(1)); });
    std::vector<std::pair<std::string, Support::UUID>> list;
    for (const auto& [key, kind] : rows)
        if (const auto parsed = Support::UUID::parse(key)) list.emplace_back(kind, *parsed);
    // "Steel" and "steel" compare as equal, and the stable sort then leaves them in the order in
    // which the rows were read.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return Support::localizedCaseInsensitiveLess(a.first, b.first);
    });
    return list;
}

} // namespace Chemistry

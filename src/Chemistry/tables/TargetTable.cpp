/*
 * Maps a Target to and from a row of "TargetTable" and brings tables with fewer columns up to the
 * full list. One enum numbers the columns, and the column array and the row reader both go by it,
 * so they must keep one order. ownValues pairs each value with its column name for writing, while
 * libraryFrom reads by position. The contaminations are named in the layout but left out of both
 * functions, since the shared library table code handles members. A table fresh from create lacks
 * columns that ownValues fills, so addMissingColumns has to run before targets are written.
 */
#include "Chemistry/tables/TargetTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/ContaminationTable.hpp"
#include "Chemistry/tables/LibraryRows.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;
using Support::UUID;

namespace {

constexpr std::string_view T = TargetRows::table;

// The values serve directly as indexes into the column array and as positions in a read row.
// columnCount must stay last, as it sizes the arrays.
enum Id : size_t {
    uuid, targetName, targetIdentifier, version, revision, lastSaved, lastRevisedBy, privateAccess, isDefault,
    material, serial, info, contaminations, type, solventID, solute1ID, solute1Molarity, solute2ID, solute2Molarity,
    solute3ID, solute3Molarity, references, createdOn, build, columnCount
};

// Entry order must equal the enum order; two swapped entries would still compile and make reads
// take the wrong column. The third value marks a column that may hold NULL.
constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"targetName", "TEXT"},
    {"targetIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"material", "TEXT", true},
    {"serial", "TEXT", true},
    {"info", "TEXT", true},
    {"contaminations", "BLOB", true},
    {"type", "INTEGER"},
    {"solventID", "TEXT", true},
    {"solute1ID", "TEXT", true},
    {"solute1Molarity", "REAL", true},
    {"solute2ID", "TEXT", true},
    {"solute2Molarity", "REAL", true},
    {"solute3ID", "TEXT", true},
    {"solute3Molarity", "REAL", true},
    {"references", "BLOB", true},
    {"createdOn", "TEXT"},
    {"build", "INTEGER"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

// The columns of the first layout, in the order of its CREATE TABLE.
constexpr std::array<Column, 14> firstLayout{{columns[uuid], columns[targetName], columns[targetIdentifier],
                                               columns[version], columns[revision], columns[lastSaved],
                                               columns[lastRevisedBy], columns[privateAccess], columns[isDefault],
                                               columns[material], columns[info], columns[contaminations],
                                               columns[createdOn], columns[build]}};
// With the 14 columns of the first layout and "serial", these nine make up all 24.
constexpr std::array<Id, 9> solventColumns{type, solventID, solute1ID, solute1Molarity, solute2ID,
                                           solute2Molarity, solute3ID, solute3Molarity, references};

// The column holds a bare number, so the unit has to be fixed before storing: 150 millimolar
// becomes 0.15.
std::optional<double> molar(const std::optional<Molarity>& molarity) {
    if (!molarity) return std::nullopt;
    return molarity->converted(CustomUnits::UnitMolarConcentration::molar()).value;
}

std::optional<Molarity> molarity(const RowReader& row, size_t column) {
    const auto value = row.optionalReal(column);
    if (!value) return std::nullopt;
    return Molarity(*value, CustomUnits::UnitMolarConcentration::molar());
}

// NULL and text that does not parse both give nothing, so a bad solvent or solute reference does
// not stop the target from loading.
std::optional<UUID> optionalUUID(const RowReader& row, size_t column) {
    const auto text = row.optionalText(column);
    return text ? UUID::parse(*text) : std::nullopt;
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const LibraryRows::Layout& TargetRows::layout() {
    static const LibraryRows::Layout value{T, columns, names, "", "contaminations", "lastSaved", "targetName",
                                           "targetIdentifier"};
    return value;
}
// The revision comes from the caller and not from the target, while the save time and build number
// are taken at the moment of the call. "uuid", "createdOn" and "contaminations" are not in this
// list.
std::vector<std::pair<std::string_view, Bound>> TargetRows::ownValues(const Target& t, int64_t storedRevision) {
    return {{"targetName", t.name()},
            {"targetIdentifier", t.identifier()},
            {"version", double(t.version())},
            {"revision", storedRevision},
            {"lastSaved", dateText(Support::Date::now())},
            {"lastRevisedBy", t.lastRevisedBy()},
            {"privateAccess", t.privateAccess()},
            {"isDefault", t.isDefault()},
            {"material", Bound(t.material())},
            {"serial", Bound(t.serial())},
            {"info", Bound(t.info())},
            {"type", Support::DatabaseValue<TargetType>::toDatabase(t.type())},
            {"solventID", Bound(uuidText(t.solventID()))},
            {"solute1ID", Bound(uuidText(t.soluteID(1)))},
            {"solute1Molarity", Bound(molar(t.soluteMolarity(1)))},
            {"solute2ID", Bound(uuidText(t.soluteID(2)))},
            {"solute2Molarity", Bound(molar(t.soluteMolarity(2)))},
            {"solute3ID", Bound(uuidText(t.soluteID(3)))},
            {"solute3Molarity", Bound(molar(t.soluteMolarity(3)))},
            {"references", UUIDArray{t.references()}.blobValue()},
            {"build", ChemistryInfo::buildNumber()}};
}
std::shared_ptr<Target> TargetRows::libraryFrom(const RowReader& row) {
    auto t = std::make_shared<Target>();
    const auto parsed = UUID::parse(row.text(uuid));
    // This call has to leave by an exception, because the next line dereferences the parsed value.
    if (!parsed) row.fail(uuid, "the text is not a UUID");
    t->setUUID(*parsed);
    t->setSource(CatalogSource::dataBase);
    t->setName(row.text(targetName));
    t->setIdentifier(row.text(targetIdentifier));
    // The column is REAL, a double; a float widened on writing narrows back to the same value
    // here.
    t->setVersion(static_cast<float>(row.real(version)));
    t->setRevision(row.integer(revision));
    t->setLastSaved(row.date(lastSaved));
    t->setLastRevisedBy(row.text(lastRevisedBy));
    t->setCreatedOn(row.text(createdOn));
    t->setPrivateAccess(row.boolean(privateAccess));
    t->setIsDefault(row.boolean(isDefault));
    t->setType(Support::DatabaseValue<TargetType>::fromDatabase(row.integer(type)));
    t->setMaterial(row.optionalText(material));
    t->setSerial(row.optionalText(serial));
    t->setSolventID(optionalUUID(row, solventID));
    t->setSoluteID(1, optionalUUID(row, solute1ID));
    t->setSoluteMolarity(1, molarity(row, solute1Molarity));
    t->setSoluteID(2, optionalUUID(row, solute2ID));
    t->setSoluteMolarity(2, molarity(row, solute2Molarity));
    t->setSoluteID(3, optionalUUID(row, solute3ID));
    t->setSoluteMolarity(3, molarity(row, solute3Molarity));
    // Rows that existed before this column was added hold NULL here. They, and a blob that decodes
    // to nothing, keep the list a new Target starts with.
    if (!row.isNull(references)) {
        const auto list = row.decoded(references, [](const std::vector<uint8_t>& blob) { return UUIDArray::fromBlob(blob); });
        if (list) t->setReferences(list->uuids);
    }
    t->setInfo(row.optionalText(info));
    return t;
}

void TargetTable::create(SQLite::Database& db) { createTable(db, T, firstLayout); }

std::vector<std::string> TargetTable::addSolventColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    // "type" does not allow NULL, and SQLite adds such a column to an existing table only with a
    // default, so older rows get type 0. The other eight columns allow NULL and need none.
    for (const auto column : solventColumns)
        if (ChemistryTable::addColumn(db, T, columns[column],
                                      column == type ? std::optional<std::string_view>("0") : std::nullopt))
            added.emplace_back(columns[column].name);
    return added;
}
bool TargetTable::addSerialColumn(SQLite::Database& db) { return addColumn(db, "serial"); }
// On a table just made by create this returns the nine solvent columns and then "serial";
// "isDefault" is already there. A second run returns an empty list.
std::vector<std::string> TargetTable::addMissingColumns(SQLite::Database& db) {
    auto added = addSolventColumns(db);
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    if (addSerialColumn(db)) added.emplace_back("serial");
    return added;
}

} // namespace Chemistry

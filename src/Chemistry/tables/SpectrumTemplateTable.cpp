/*
 * Supplies the shared library-table code with the layout, written values and row reader for
 * spectrum templates, and replaces its create step. A new table lacks "notes", which ownValues()
 * writes, so addMissingColumns() has to run after create() and before the first write. The
 * template types are left unset by the reader here.
 */
#include "Chemistry/tables/SpectrumTemplateTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"

namespace Chemistry {

using namespace ChemistryTable;

namespace {

// Positions in the columns array, not in the table itself: "notes" is 9 here but comes last in a
// table that got it from the adder. Reads by these ids must therefore select the columns by name.
enum Id : size_t {
    uuid, createdOn, templateName, templateIDLName, templateIdentifier, version, revision, privateAccess, isDefault,
    notes, build, lastSaved, lastRevisedBy, templateTypes, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"templateName", "TEXT"},
    {"templateIDLName", "TEXT", true},
    {"templateIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"notes", "TEXT", true},
    {"build", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"templateTypes", "BLOB", true},
}};

// The create statement's columns: "notes" comes with its adder.
constexpr std::array<Column, columnCount - 1> createdColumns = [] {
    std::array<Column, columnCount - 1> list{};
    size_t n = 0;
    // Copies all columns but "notes" and closes the gap: "build" moves from 10 to 9, and n ends at
    // 13, the size of the list.
    for (size_t i = 0; i < columnCount; ++i)
        if (i != notes) list[n++] = columns[i];
    return list;
}();

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

} // namespace

// Names the columns that play a special part, matched by position. Unlike ReferenceLibraryRows it
// passes no key column; the key here is "uuid".
const LibraryRows::Layout& SpectrumTemplateRows::layout() {
    static const LibraryRows::Layout value{table,       columns,     names,          "templateIDLName",
                                           "templateTypes", "lastSaved", "templateName", "templateIdentifier"};
    return value;
}

// Covers eleven of the fourteen columns; "uuid", "createdOn" and "templateTypes" are not among
// them. Build number and save time are those of the write, not of the template.
std::vector<std::pair<std::string_view, Bound>> SpectrumTemplateRows::ownValues(const Library& t,
                                                                                int64_t storedRevision) {
    return {{"templateName", t.name()},
            {"templateIDLName", Bound(t.nameIDL())},
            {"templateIdentifier", t.identifier()},
            {"version", double(t.version())},
            {"revision", storedRevision},
            {"privateAccess", t.privateAccess()},
            {"isDefault", t.isDefault()},
            {"notes", Bound(t.notes())},
            {"build", ChemistryInfo::buildNumber()},
            {"lastSaved", dateText(Support::Date::now())},
            {"lastRevisedBy", t.lastRevisedBy()}};
}

// A key that does not parse is an error for the row; no new UUID is made up for it.
std::shared_ptr<SpectrumTemplate> SpectrumTemplateRows::libraryFrom(const RowReader& row) {
    auto t = std::make_shared<Library>();
    t->setSource(CatalogSource::dataBase);
    const auto parsed = Support::UUID::parse(row.text(uuid));
    if (!parsed) row.fail(uuid, "the text is not a UUID");
    t->setUUID(*parsed);
    t->setCreatedOn(row.text(createdOn));
    t->setName(row.text(templateName));
    t->setNameIDL(row.optionalText(templateIDLName));
    t->setIdentifier(row.text(templateIdentifier));
    t->setVersion(static_cast<float>(row.real(version)));
    t->setRevision(row.integer(revision));
    t->setPrivateAccess(row.boolean(privateAccess));
    t->setIsDefault(row.boolean(isDefault));
    t->setNotes(row.optionalText(notes));
    t->setLastSaved(row.date(lastSaved));
    t->setLastRevisedBy(row.text(lastRevisedBy));
    return t;
}

void SpectrumTemplateTable::create(SQLite::Database& db) { createTable(db, table, createdColumns); }

// Returns the names of the columns really added. After create() that is just "notes", as the other
// two are in the created layout and matter only for a table without them.
std::vector<std::string> SpectrumTemplateTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addNotesColumn(db)) added.emplace_back("notes");
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    return added;
}

} // namespace Chemistry

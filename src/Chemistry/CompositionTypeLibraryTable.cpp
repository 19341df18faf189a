/*
 * Translates composition catalogs to and from rows of their table. One column list feeds both the
 * table definition and the name array, and the layout passes them, with the names of the special
 * columns, to the shared library row code. On a write ownValues supplies the catalog's own
 * columns; on a read libraryFrom rebuilds the catalog without its members.
 */
#include "Chemistry/CompositionTypeLibraryTable.hpp"

#include <array>

#include "Chemistry/ChemistryInfo.hpp"

namespace Chemistry {

using namespace ChemistryTable;

namespace {

// These enumerators index the column array below, so both must keep the same order: isDefault is
// 12, the last entry, and columnCount is therefore 13. Moving an entry in one place alone makes
// reads pick the wrong column.
enum Id : size_t {
    uuid, createdOn, libraryName, libraryIDLName, libraryIdentifier, version, revision, build, lastSaved,
    lastRevisedBy, compositionTypes, privateAccess, isDefault, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"libraryName", "TEXT"},
    {"libraryIDLName", "TEXT", true},
    {"libraryIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"build", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"compositionTypes", "BLOB", true},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
}};

constexpr std::array<std::string_view, columnCount> names = [] {
    std::array<std::string_view, columnCount> list{};
    for (size_t i = 0; i < columnCount; ++i) list[i] = columns[i].name;
    return list;
}();

} // namespace

const LibraryRows::Layout& CompositionTypeLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "compositionTypes", "lastSaved"};
    return value;
}

// The revision comes from the caller, not from the catalog, so an update can pass the stored
// revision + 1. The uuid, the creation date and the member list are absent because they are
// written separately.
std::vector<std::pair<std::string_view, Bound>> CompositionTypeLibraryRows::ownValues(const Library& l,
                                                                                      int64_t storedRevision) {
    return {{"libraryName", l.name()},
            {"libraryIDLName", Bound(l.nameIDL())},
            {"libraryIdentifier", l.identifier()},
            {"version", double(l.version())},
            {"revision", storedRevision},
            {"build", ChemistryInfo::buildNumber()},
            {"lastSaved", dateText(Support::Date::now())},
            {"lastRevisedBy", l.lastRevisedBy()},
            {"privateAccess", l.privateAccess()},
            {"isDefault", l.isDefault()}};
}

std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibraryRows::libraryFrom(const RowReader& row) {
    auto l = std::make_shared<Library>();
    l->setSource(CatalogSource::dataBase);
    const auto parsed = Support::UUID::parse(row.text(uuid));
    if (!parsed) row.fail(uuid, "the text is not a UUID");
    l->setUUID(*parsed);
    l->setName(row.text(libraryName));
    l->setNameIDL(row.optionalText(libraryIDLName));
    l->setIdentifier(row.text(libraryIdentifier));
    l->setVersion(static_cast<float>(row.real(version)));
    l->setRevision(row.integer(revision));
    l->setLastSaved(row.date(lastSaved));
    l->setLastRevisedBy(row.text(lastRevisedBy));
    l->setPrivateAccess(row.boolean(privateAccess));
    l->setIsDefault(row.boolean(isDefault));
    // Starts with no members; a row whose member column is NULL stays that way.
    l->setCatalogItems({});
    return l;
}

std::vector<std::string> CompositionTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

} // namespace Chemistry

#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"

#include <array>


namespace Chemistry {

using namespace ChemistryTable;

namespace {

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

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

} // namespace

const LibraryRows::Layout& CompositionTypeLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "compositionTypes", "lastSaved"};
    return value;
}

std::vector<std::string> CompositionTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

} // namespace Chemistry

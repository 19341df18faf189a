#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"

#include <array>


namespace Chemistry {

using namespace ChemistryTable;

namespace {

enum Id : size_t {
    uuid, createdOn, libraryName, libraryIDLName, libraryIdentifier, version, revision, privateAccess, isDefault,
    build, lastSaved, lastRevisedBy, clusterTypes, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"libraryName", "TEXT"},
    {"libraryIDLName", "TEXT", true},
    {"libraryIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"build", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"clusterTypes", "BLOB", true},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

} // namespace

const LibraryRows::Layout& ClusterTypeLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "clusterTypes", "lastSaved"};
    return value;
}

std::vector<std::string> ClusterTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

} // namespace Chemistry

/*
 * Describes one table in two parallel forms: an enum gives each column its position, and an array
 * gives the name and SQL type at that position. The list of bare names is derived from the array
 * at compile time. Enum and array must keep the same order, or an enumerator would point at
 * another column's entry.
 */
#pragma once
// The 19 columns of the "LineTypeLibrary" table, in the order of its create
// statement. Internal to the table's source files.

#include <array>
#include <string_view>

#include "Chemistry/tables/ChemistryTable.hpp"

namespace Chemistry::LineTypeLibraryColumns {

// columnCount stays last: its value, 19, is the number of enumerators before it and sizes both
// arrays.
enum Id : size_t {
    uuid, createdOn, libraryName, idlLibraryName, libraryIdentifier, version, revision, privateAccess, isDefault,
    build, updatedAt, lastRevisedBy, lineTypes, catalogIsotopes, clusterCatalogUUID, clusterCatalogName,
    clusterCatalogNameIDL, clusterCatalogIdentifier, clusterCatalogRevision, columnCount
};

inline constexpr std::array<ChemistryTable::Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"libraryName", "TEXT"},
    {"idlLibraryName", "TEXT", true},
    {"libraryIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"build", "INTEGER"},
    {"updatedAt", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"lineTypes", "BLOB", true},
    {"catalogIsotopes", "INTEGER"},
    {"clusterCatalogUUID", "TEXT", true},
    {"clusterCatalogName", "TEXT"},
    {"clusterCatalogNameIDL", "TEXT", true},
    {"clusterCatalogIdentifier", "TEXT"},
    {"clusterCatalogRevision", "INTEGER"},
}};

inline constexpr std::array<std::string_view, columnCount> names = ChemistryTable::columnNames(columns);

} // namespace Chemistry::LineTypeLibraryColumns

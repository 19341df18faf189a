/*
 * Supplies the generic library table code with its description of "ClusterTypeLibrary": the
 * columns in stored order, their names derived at compile time, and one shared layout, built on
 * first use, that also points out the IDL-name, member-list and last-saved columns.
 */
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"

#include <array>


namespace Chemistry {

using namespace ChemistryTable;

namespace {

using namespace LibraryColumns;

constexpr auto columns = std::to_array<Column>({key("uuid"), createdOn, libraryName, libraryIDLName, libraryIdentifier,
                                                version, revision, privateAccess, isDefault, build, lastSaved,
                                                lastRevisedBy, members("clusterTypes")});
constexpr auto names = columnNames(columns);

} // namespace

const LibraryRows::Layout& ClusterTypeLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "clusterTypes", "lastSaved"};
    return value;
}

} // namespace Chemistry

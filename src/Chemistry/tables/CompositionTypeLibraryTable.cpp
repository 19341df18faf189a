/*
 * Gives the shared library-table code its description of the composition catalog table: the
 * columns in order, the names derived from them, and which columns hold the identifier, the
 * members and the write time.
 */
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"

#include <array>


namespace Chemistry {

using namespace ChemistryTable;

namespace {

using namespace LibraryColumns;

constexpr auto columns = std::to_array<Column>({key("uuid"), createdOn, libraryName, libraryIDLName, libraryIdentifier,
                                                version, revision, build, lastSaved, lastRevisedBy,
                                                members("compositionTypes"), privateAccess, isDefault});
constexpr auto names = columnNames(columns);

} // namespace

const LibraryRows::Layout& CompositionTypeLibraryRows::layout() {
    // Built once, on the first call; later calls return the same object.
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "compositionTypes", "lastSaved"};
    return value;
}

} // namespace Chemistry

#pragma once
// The "LineTypeLibrary" table of the reference database: one row per
// line-type catalog with its own properties, the description of the cluster
// catalog it is linked to, and the ordered UUIDs of its member line types
// ("lineTypes", a UUIDArray); the members themselves are rows of "LineType".
// A library is written with its members in one savepoint (a member whose
// uuid has a row is updated, its usage columns kept; the others are inserted);
// an update sets the stored revision + 1 (a revision at the largest value
// stays there). Reads give libraries with their members, sorted by mass except
// in `queryAll`; a row's absent cluster catalog reads as the default one.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/tables/LibraryTable.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using LineTypeLibraryRecord = LibraryRecord<LineTypeLibrary>;

// The row layout of "LineTypeLibrary" (LibraryTable.hpp).
struct LineTypeLibraryRows {
    using Library = LineTypeLibrary;
    using MemberTable = LineTypeTable;
    static constexpr std::string_view table = "LineTypeLibrary";
    static constexpr bool sortsMembersByMass = true;
    static constexpr bool updatesCreatedOn = false;
    static constexpr bool namedReadsHaveMembers = true;
    static constexpr bool laterNameWins = false;
    static const LibraryRows::Layout& layout();
    // The linked cluster catalog's description and "catalogIsotopes".
    static std::vector<std::pair<std::string_view, ChemistryTable::Bound>> ownValues(const Library& l);
    static void readOwn(const ChemistryTable::RowReader& row, Library& l);
};

struct LineTypeLibraryTable : LibraryTable<LineTypeLibraryRows> {
    // Column adders: each adds its column unless present; true when it added it.
    static bool addPrivateAccessColumn(SQLite::Database& db) { return addColumn(db, "privateAccess", "0"); }
    static bool addClusterCatalogUUIDColumn(SQLite::Database& db) { return addColumn(db, "clusterCatalogUUID"); }
    // Every adder; the names of the columns added, in order.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool setLineTypes(const std::vector<Support::UUID>& lineTypes, const Support::UUID& library,
                             SQLite::Database& db) {
        return setMembers(lineTypes, library, db);
    }
    static LibraryRows::MemberLists lineTypeLists(SQLite::Database& db) { return memberLists(db); }
    // The member step of a new library's row: every line type written, then the list.
    static void writeMembers(const std::vector<LineType>& lineTypes, const Support::UUID& library,
                             SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::LineTypeLibraryTable>);

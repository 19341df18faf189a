#pragma once
// The "ClusterTypeLibrary" table of the reference database: one row per
// cluster catalog with the ordered UUIDs of its member cluster types
// ("clusterTypes"); the members are rows of "ClusterType". A library is
// written with its members in one savepoint; an update sets the stored
// revision + 1. The look-up by name gives libraries without members; of two
// rows of one name the name index keeps the later.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/LibraryTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using ClusterTypeLibraryRecord = LibraryRecord<ClusterTypeLibrary>;

// The row layout of "ClusterTypeLibrary" (LibraryTable.hpp).
struct ClusterTypeLibraryRows {
    using Library = ClusterTypeLibrary;
    using MemberTable = ClusterTypeTable;
    static constexpr std::string_view table = "ClusterTypeLibrary";
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    static constexpr bool namedReadsHaveMembers = false;
    static constexpr bool laterNameWins = true;
    static const LibraryRows::Layout& layout();
};

struct ClusterTypeLibraryTable : LibraryTable<ClusterTypeLibraryRows> {
    static bool setClusterTypes(const std::vector<Support::UUID>& clusterTypes, const Support::UUID& library,
                                SQLite::Database& db) {
        return setMembers(clusterTypes, library, db);
    }
    static LibraryRows::MemberLists clusterTypeLists(SQLite::Database& db) { return memberLists(db); }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ClusterTypeLibraryTable>);

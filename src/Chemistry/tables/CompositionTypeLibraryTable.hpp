#pragma once
// The "CompositionTypeLibraryTable" table of the reference database (the
// suffix is part of the stored name): one row per composition catalog with
// the ordered UUIDs of its member composition types ("compositionTypes"); the
// members are rows of "CompositionType". A library is written with its
// members in one savepoint; an update sets the stored revision + 1.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Chemistry/tables/LibraryTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using CompositionTypeLibraryRecord = LibraryRecord<CompositionTypeLibrary>;

// The row layout of "CompositionTypeLibraryTable" (LibraryTable.hpp).
struct CompositionTypeLibraryRows {
    using Library = CompositionTypeLibrary;
    using MemberTable = CompositionTypeTable;
    static constexpr std::string_view table = "CompositionTypeLibraryTable";
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    static constexpr bool namedReadsHaveMembers = true;
    static constexpr bool laterNameWins = false;
    static const LibraryRows::Layout& layout();
};

struct CompositionTypeLibraryTable : LibraryTable<CompositionTypeLibraryRows> {
    static bool setCompositionTypes(const std::vector<Support::UUID>& compositionTypes, const Support::UUID& library,
                                    SQLite::Database& db) {
        return setMembers(compositionTypes, library, db);
    }
    static LibraryRows::MemberLists compositionTypeLists(SQLite::Database& db) { return memberLists(db); }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::CompositionTypeLibraryTable>);

#pragma once
// The "ReferenceLibraryTable" table of the reference database: one row per
// reference library keyed by its "id" text, with the ordered UUIDs of its
// references ("references", a UUIDArray); the references are rows of
// "Reference". A reference library has no IDL name or identifier of its own:
// its rows hold NULL and the empty text there. A library is written with its
// references in one savepoint; an update sets the stored revision + 1. A row
// read gives the library's own values (not the stored "createdOn") with the
// references still stored, in list order.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/tables/LibraryTable.hpp"
#include "Chemistry/samples/ReferenceLibrary.hpp"
#include "Chemistry/tables/ReferenceTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using ReferenceLibraryRecord = LibraryRecord<ReferenceLibrary>;

// The row layout of "ReferenceLibraryTable" (LibraryTable.hpp).
struct ReferenceLibraryRows {
    using Library = ReferenceLibrary;
    using MemberTable = ReferenceTable;
    static constexpr std::string_view table = "ReferenceLibraryTable";
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    static constexpr bool namedReadsHaveMembers = true;
    static constexpr bool laterNameWins = false;
    static const LibraryRows::Layout& layout();
    static std::vector<Reference> members(const Library& l) { return l.references(); }
    static void setMembers(Library& l, std::vector<Reference> references) { l.setReferences(std::move(references)); }
    static std::vector<std::pair<std::string_view, ChemistryTable::Bound>> ownValues(const Library& l,
                                                                                      int64_t storedRevision);
    static std::shared_ptr<Library> libraryFrom(const ChemistryTable::RowReader& row);
};

struct ReferenceLibraryTable : LibraryTable<ReferenceLibraryRows> {
    // Only the list of ids (stamps and revision + 1); false without a row.
    static bool setReferences(const std::vector<Support::UUID>& references, const Support::UUID& library,
                              SQLite::Database& db) {
        return setMembers(references, library, db);
    }
    static LibraryRows::MemberLists referenceLists(SQLite::Database& db) { return memberLists(db); }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ReferenceLibraryTable>);

#pragma once
// The "TargetTable" table of the reference database: one row per target with
// its names, stamps, material, serial, note, type, solvent and solutes (the
// molarities in molar) and the ordered uuids of its contaminations
// ("contaminations") and references ("references") as UUIDArray blobs; the
// contaminations are rows of "Contamination". A target is written with its
// contaminations in one savepoint; an insert stores the target's revision + 1
// and an update the stored revision + 1 (LibraryTable.hpp).
//
// `create` makes the 14 columns of the first layout; the solvent columns,
// "serial" and "isDefault" come from the guarded adders (each adds only what
// is missing), all at once from addMissingColumns.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/tables/ContaminationTable.hpp"
#include "Chemistry/tables/LibraryTable.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using TargetRecord = LibraryRecord<Target>;

// The row layout of "TargetTable" (LibraryTable.hpp).
struct TargetRows {
    using Library = Target;
    using MemberTable = ContaminationTable;
    static constexpr std::string_view table = "TargetTable";
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = false;
    static constexpr bool namedReadsHaveMembers = true;
    static constexpr bool laterNameWins = false;
    static constexpr bool insertRaisesRevision = true;
    static const LibraryRows::Layout& layout();
    static std::vector<std::pair<std::string_view, ChemistryTable::Bound>> ownValues(const Target& t,
                                                                                      int64_t storedRevision);
    static std::shared_ptr<Target> libraryFrom(const ChemistryTable::RowReader& row);
};

struct TargetTable : LibraryTable<TargetRows> {
    // The first layout's 14 columns (no IF NOT EXISTS).
    static void create(SQLite::Database& db);
    // The adders give the names of the columns they added.
    static std::vector<std::string> addSolventColumns(SQLite::Database& db);
    static bool addSerialColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool updateContaminations(const std::vector<Support::UUID>& contaminations, const Support::UUID& target,
                                     SQLite::Database& db) {
        return setMembers(contaminations, target, db);
    }
    // The rows of the targets, in list order; their contaminations stay.
    using LibraryTable<TargetRows>::deleteItems;
    static void deleteItems(const std::vector<std::shared_ptr<Target>>& targets, SQLite::Database& db) {
        std::vector<Support::UUID> uuids;
        uuids.reserve(targets.size());
        for (const auto& target : targets) uuids.push_back(target->uuid());
        deleteItems(uuids, db);
    }
    static LibraryRows::Pairs nameList(SQLite::Database& db) { return libraryNames(db); }
    static LibraryRows::Pairs identifierList(SQLite::Database& db) { return libraryIdentifiers(db); }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::TargetTable>);

#pragma once
// The "SpectrumTemplateTable" table of the reference database: one row per
// spectrum template with the ordered UUIDs of its template types
// ("templateTypes"); the template types are rows of "TemplateType", which a
// deletion of the template leaves in place. One of the library tables
// (LibraryTable.hpp): a template is written with its template types in one
// savepoint, so a failure leaves neither a row without its members nor
// members of a row that was not written; an update sets the stored revision
// + 1 (the largest value stays); reads by key and by name come with the
// template types. "notes" is not made by the create statement: the adders
// bring older layouts up. The name index keeps, of equal names, the first in
// name order.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/tables/LibraryTable.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using SpectrumTemplateRecord = LibraryRecord<SpectrumTemplate>;

// The row layout of "SpectrumTemplateTable" (LibraryTable.hpp).
struct SpectrumTemplateRows {
    using Library = SpectrumTemplate;
    using MemberTable = TemplateTypeTable;
    static constexpr std::string_view table = "SpectrumTemplateTable";
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    static constexpr bool namedReadsHaveMembers = true;
    static constexpr bool laterNameWins = false;
    static const LibraryRows::Layout& layout();
    static std::vector<std::pair<std::string_view, ChemistryTable::Bound>> ownValues(const Library& t,
                                                                                      int64_t storedRevision);
    static std::shared_ptr<Library> libraryFrom(const ChemistryTable::RowReader& row);
};

struct SpectrumTemplateTable : LibraryTable<SpectrumTemplateRows> {
    // Thirteen columns: all but "notes".
    static void create(SQLite::Database& db);
    // Each adds its column unless present; true when it did.
    static bool addNotesColumn(SQLite::Database& db) { return addColumn(db, "notes"); }
    static bool addPrivateAccessColumn(SQLite::Database& db) { return addColumn(db, "privateAccess", "0"); }
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    // (name, uuid) sorted by name ignoring case; (identifier, uuid) in row order.
    static LibraryRows::Pairs nameList(SQLite::Database& db) { return libraryNames(db); }
    static LibraryRows::Pairs identifierList(SQLite::Database& db) { return libraryIdentifiers(db); }
    static LibraryRows::MemberLists templateTypesByTemplate(SQLite::Database& db) { return memberLists(db); }
    // Replaces a template's list (build, lastSaved, revision + 1); false without a row.
    static bool setTemplateTypes(const std::vector<Support::UUID>& templateTypes, const Support::UUID& spectrumTemplate,
                                 SQLite::Database& db) {
        return setMembers(templateTypes, spectrumTemplate, db);
    }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::SpectrumTemplateTable>);

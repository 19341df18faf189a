/*
 * Creates, looks up, saves and deletes line type libraries, and swaps line types for another one
 * wherever they are referenced. Most functions pass a single call to LineTypeLibraryTable inside a
 * perform callback. The exception is replace, which changes library member lists, line type rows
 * and template types in one savepoint, in that order. Look-ups of a single library return a shared
 * pointer, null when there is no record.
 */
#include "Chemistry/database/ReferenceDatabase+LineTypeLibrary.hpp"

#include <algorithm>
#include <set>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

namespace {

constexpr auto libraryLog = Support::namedLogger<"Chemistry">;

} // namespace

bool lineTypeLibraryTableExists(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return LineTypeLibraryTable::tableExists(db); });
}

bool lineTypeLibraryColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.perform([&](SQLite::Database& db) { return LineTypeLibraryTable::columnExists(column, db); });
}

// Creates the line type table as well as the library table, since a library's members are line
// types with rows of their own.
void createLineTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        LineTypeTable::create(db);
        LineTypeLibraryTable::create(db);
    });
}

void dropLineTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        LineTypeTable::drop(db);
        LineTypeLibraryTable::drop(db);
    });
}

bool lineTypeLibraryExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.perform([&](SQLite::Database& db) { return LineTypeLibraryTable::exists(uuid, db); });
}

std::map<std::string, UUID> lineTypeLibraryNameDictionary(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return LineTypeLibraryTable::getNameDictionary(db); });
}

std::vector<std::pair<std::string, UUID>> lineTypeLibraryNames(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return LineTypeLibraryTable::libraryNames(db); });
}

std::vector<std::pair<std::string, UUID>> lineTypeLibraryIdentifiers(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return LineTypeLibraryTable::libraryIdentifiers(db); });
}

namespace {

// Gives a null pointer for a missing record, which is how the look-ups below report no hit.
std::shared_ptr<LineTypeLibrary> libraryOf(std::optional<LineTypeLibraryRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

std::shared_ptr<LineTypeLibrary> lineTypeLibrary(const ReferenceDatabase& database, const UUID& uuid) {
    return libraryOf(database.query<LineTypeLibraryTable>(std::optional(uuid)));
}

// The name is optional and is handed on as it is, so a missing name is left to the table's query
// to interpret.
std::shared_ptr<LineTypeLibrary> lineTypeLibraryNamed(const ReferenceDatabase& database,
                                                      const std::optional<std::string>& name) {
    return libraryOf(database.first<LineTypeLibraryTable>(name));
}

std::shared_ptr<LineTypeLibrary> lineTypeLibraryWithIdentifier(const ReferenceDatabase& database,
                                                               const std::string& identifier) {
    return libraryOf(
        database.perform([&](SQLite::Database& db) { return LineTypeLibraryTable::queryIdentifier(identifier, db); }));
}

std::shared_ptr<LineTypeLibrary> lineTypeLibraryWithIDLName(const ReferenceDatabase& database,
                                                            const std::string& nameIDL) {
    return libraryOf(
        database.perform([&](SQLite::Database& db) { return LineTypeLibraryTable::queryIDLName(nameIDL, db); }));
}

std::optional<std::vector<std::shared_ptr<LineTypeLibrary>>> allLineTypeLibraries(const ReferenceDatabase& database) {
    std::vector<std::shared_ptr<LineTypeLibrary>> libraries;
    // The records live just for this loop, so each library pointer is moved out instead of shared.
    for (auto& record : database.queryAll<LineTypeLibraryTable>()) libraries.push_back(std::move(record.library));
    if (libraries.empty()) return std::nullopt;
    return libraries;
}

// Decides by UUID alone, so a library stored under another name is updated. The result of update
// is dropped, and the message tells which branch ran.
void insertOrUpdate(const ReferenceDatabase& database, const LineTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) {
        if (LineTypeLibraryTable::exists(library.uuid(), db)) {
            (void)LineTypeLibraryTable::update(library, db);
            libraryLog()->debug(" updated library {}", library.name());
        } else {
            LineTypeLibraryTable::insert(library, db);
            libraryLog()->debug(" inserted new library {}", library.name());
        }
    });
}

void deleteLineTypeLibrary(const ReferenceDatabase& database, const LineTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) { LineTypeLibraryTable::deleteItems({library.uuid()}, db); });
}

// Puts one line type in the place of several. With the list A, B, C, the line types A and C and
// the replacement R, the library ends up with B, R: one R for both, at the end. The replacement
// must not be among lineTypes, because its own row would be deleted with theirs. This function
// does not insert it either, so its row has to be stored separately.
void replace(const ReferenceDatabase& database, const std::vector<LineType>& lineTypes, const UUID& replacement) {
    std::vector<UUID> replaced;
    replaced.reserve(lineTypes.size());
    for (const auto& l : lineTypes) replaced.push_back(l.uuid);
    // The set serves the membership test for each list entry; the vector is kept because the table
    // calls below take the UUIDs in that form.
    const std::set<UUID> gone(replaced.begin(), replaced.end());
    database.perform([&](SQLite::Database& db) {
        ChemistryTable::inSavepoint(db, "lineTypeReplacement", [&] {
            for (auto& [library, list] : LineTypeLibraryTable::lineTypeLists(db)) {
                const auto before = list.size();
                // Changes the list in memory and keeps the order of the rest; the library row
                // changes with setLineTypes.
                std::erase_if(list, [&](const UUID& uuid) { return gone.contains(uuid); });
                // An unchanged size means that nothing was erased. Without this test, every
                // library would get the replacement, even one that never held a replaced type.
                if (list.size() == before) continue; // lists none of them: not written
                list.push_back(replacement);
                libraryLog()->debug(" update library {}", library.uuidString());
                (void)LineTypeLibraryTable::setLineTypes(list, library, db);
            }
            // Runs after the loop, so no library still lists a line type whose row is gone.
            LineTypeTable::deleteItems(replaced, db);
            // A database may lack the template type table, and querying it would then fail. The
            // return leaves just the savepoint's lambda, without an error, after the lists and
            // rows have been changed.
            if (!TemplateTypeTable::tableExists(db)) return;
            // Looks up the template types by the old UUIDs, which are still at hand in replaced
            // although their line type rows are deleted. Each one found is then pointed to the
            // replacement.
            for (const auto& templateType : TemplateTypeTable::templateTypeUUIDs(replaced, db)) {
                libraryLog()->debug(" replace referenced line type in template type {}", templateType.uuidString());
                (void)TemplateTypeTable::replaceLineType(replacement, templateType, db);
            }
        });
    });
}

} // namespace Chemistry

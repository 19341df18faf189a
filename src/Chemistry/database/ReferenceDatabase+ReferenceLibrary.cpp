/*
 * Manages reference libraries and the pair of tables behind them. Look-ups by UUID, name, IDL name
 * or identifier each yield an optional record, which one helper reduces to a shared library
 * pointer. Saving checks for the UUID and then updates or inserts on the same connection. Creating
 * the tables is grouped in a savepoint so that they appear together.
 */
#include "Chemistry/database/ReferenceDatabase+ReferenceLibrary.hpp"

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/ReferenceLibraryTable.hpp"
#include "Chemistry/tables/ReferenceTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;

namespace {

// The record wraps the library, and callers receive only the library. A missing record becomes a
// null pointer, so the result of each look-up must be tested before use.
std::shared_ptr<ReferenceLibrary> libraryOf(std::optional<ReferenceLibraryRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

bool referenceLibraryTableExists(const ReferenceDatabase& database) {
    return database.tableExists<ReferenceLibraryTable>();
}
bool referenceLibraryColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<ReferenceLibraryTable>(column);
}

void createReferenceTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        // If creating the library table fails, the reference table made just before is taken back
        // too, so a later attempt does not meet a leftover table.
        ChemistryTable::inSavepoint(db, "createReferenceTables", [&] {
            ReferenceTable::create(db);
            ReferenceLibraryTable::create(db);
        });
    });
}

void dropReferenceTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        ReferenceTable::drop(db);
        ReferenceLibraryTable::drop(db);
    });
}

bool referenceLibraryExists(const ReferenceDatabase& database, const ReferenceLibrary& library) {
    // Only the UUID is compared; a library with the same name or identifier but another UUID does
    // not count as stored.
    return referenceLibraryExists(database, library.uuid());
}
bool referenceLibraryExists(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.exists<ReferenceLibraryTable>(uuid);
}
// A string is matched against the identifier, so passing a name or the text form of a UUID to this
// overload asks a different question.
bool referenceLibraryExists(const ReferenceDatabase& database, const std::string& identifier) {
    return database.perform([&](SQLite::Database& db) { return ReferenceLibraryTable::exists(identifier, db); });
}
std::shared_ptr<ReferenceLibrary> referenceLibrary(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return libraryOf(database.query<ReferenceLibraryTable>(std::optional(uuid)));
}
// Goes through first rather than query and yields a single library, even where a name might be
// shared.
std::shared_ptr<ReferenceLibrary> referenceLibraryNamed(const ReferenceDatabase& database, const std::string& name) {
    return libraryOf(database.first<ReferenceLibraryTable>(std::optional(name)));
}
std::shared_ptr<ReferenceLibrary> referenceLibraryWithIDLName(const ReferenceDatabase& database,
                                                              const std::string& nameIDL) {
    return libraryOf(database.perform([&](SQLite::Database& db) { return ReferenceLibraryTable::queryIDLName(nameIDL, db); }));
}
std::shared_ptr<ReferenceLibrary> referenceLibraryWithIdentifier(const ReferenceDatabase& database,
                                                                 const std::string& identifier) {
    return libraryOf(
        database.perform([&](SQLite::Database& db) { return ReferenceLibraryTable::queryIdentifier(identifier, db); }));
}
// A map holds one UUID per name, so libraries sharing a name cannot all appear here. Use the list
// of pairs below where each one matters.
std::map<std::string, Support::UUID> referenceLibraryNames(const ReferenceDatabase& database) {
    return database.getNameDictionary<ReferenceLibraryTable>();
}
std::vector<std::pair<std::string, Support::UUID>> referenceLibraryNameList(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return ReferenceLibraryTable::libraryNames(db); });
}
std::vector<std::pair<std::string, Support::UUID>> referenceLibraryIdentifierList(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return ReferenceLibraryTable::libraryIdentifiers(db); });
}

void insertOrUpdate(const ReferenceDatabase& database, const ReferenceLibrary& library) {
    database.perform([&](SQLite::Database& db) {
        // The UUID decides, so a renamed library updates its existing row instead of adding a
        // second one. The log line follows the write, so a write that throws leaves no message.
        if (ReferenceLibraryTable::exists(library.uuid(), db)) {
            (void)ReferenceLibraryTable::update(library, db);
            Support::namedLogger<"Chemistry">()->info(" updated library {}", library.name());
        } else {
            ReferenceLibraryTable::insert(library, db);
            Support::namedLogger<"Chemistry">()->info(" inserted new library {}", library.name());
        }
    });
}

void deleteReferenceLibrary(const ReferenceDatabase& database, const ReferenceLibrary& library) {
    // The deletion takes a list of ids, hence the single-element list. Only the UUID of the passed
    // library is used, so its other fields need not match the stored row.
    database.perform([&](SQLite::Database& db) { ReferenceLibraryTable::deleteItems({library.uuid()}, db); });
}

} // namespace Chemistry

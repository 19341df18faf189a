/*
 * Stores and looks up references through the reference table, with the compatibility table
 * consulted only when saving. Most operations are a single forwarded call; saving picks one of
 * three outcomes on one connection.
 */
#include "Chemistry/database/ReferenceDatabase+Reference.hpp"

#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/ReferenceTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;

bool referenceTableExists(const ReferenceDatabase& database) { return database.tableExists<ReferenceTable>(); }
bool referenceColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<ReferenceTable>(column);
}
bool referenceExists(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.exists<ReferenceTable>(uuid);
}
// Consults neither the stored ids nor the compatibility table, unlike insertOrUpdate.
void insert(const ReferenceDatabase& database, const Reference& r) {
    database.perform([&](SQLite::Database& db) { ReferenceTable::insert(r, db); });
}

bool insertOrUpdate(const ReferenceDatabase& database, const Reference& r) {
    return database.perform([&](SQLite::Database& db) {
        // The stored row is tested before the compatibility table, so a reference that has its own
        // row is updated even if its id is also listed as compatible.
        if (ReferenceTable::exists(r, db)) return ReferenceTable::update(r, db);
        if (CompatibilityTable::exists(r.id(), db)) {
            Support::namedLogger<"Chemistry">()->info("Compatible type exist for {}", r.id().uuidString());
            // True here means the id is already covered, not that a row was written.
            return true;
        }
        ReferenceTable::insert(r, db);
        return true;
    });
}

void deleteReference(const ReferenceDatabase& database, const Reference& r) {
    database.deleteItem<ReferenceTable>(r);
}
std::optional<Reference> reference(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.query<ReferenceTable>(std::optional(uuid));
}
// The list goes to the table query unchanged; an empty result is an empty vector, not none.
std::vector<Reference> references(const ReferenceDatabase& database, const std::vector<Support::UUID>& uuids) {
    return database.query<ReferenceTable>(uuids);
}
std::vector<Reference> allReferences(const ReferenceDatabase& database) {
    return database.queryAll<ReferenceTable>();
}

} // namespace Chemistry

/*
 * Saves, finds and lists materials by handing each request to the material table over the
 * database's connection. Generic requests use the database's own templates with the table as
 * parameter, while table-specific ones run a lambda inside perform. Saving decides between update
 * and insert by the material's id, and setting up the table takes two steps under one savepoint.
 */
#include "Chemistry/database/ReferenceDatabase+Materials.hpp"

#include "Chemistry/tables/MaterialTable.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;

void upsert(const ReferenceDatabase& database, const Material& m) {
    database.perform([&](SQLite::Database& db) {
        // The check and the write that depends on it run in the same perform call, on one
        // connection. The id alone decides, so a material with a changed kind but the same id
        // updates its row.
        if (MaterialTable::exists(m.id(), db)) {
            (void)MaterialTable::update(m, m.id(), db);
            Support::namedLogger<"Chemistry">()->info(" updated material {}", m.material);
        } else {
            MaterialTable::insert(m, db);
            Support::namedLogger<"Chemistry">()->info(" inserted new material {}", m.material);
        }
    });
}

std::optional<Material> material(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.query<MaterialTable>(std::optional(uuid));
}
std::vector<Material> materials(const ReferenceDatabase& database, const std::optional<std::string>& kind) {
    return database.query<MaterialTable>(kind);
}
std::vector<Material> materials(const ReferenceDatabase& database) { return database.queryAll<MaterialTable>(); }
// Returns the kinds as plain text, and a kind taken from here can be passed to the materials
// overload that filters by kind.
std::vector<std::string> materialKinds(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return MaterialTable::materialKinds(db); });
}
std::vector<std::pair<std::string, Support::UUID>> materialList(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return MaterialTable::materialList(db); });
}
bool materialExists(const ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.exists<MaterialTable>(uuid);
}
void deleteMaterial(const ReferenceDatabase& database, const Material& m) { database.deleteItem<MaterialTable>(m); }
bool materialTableExists(const ReferenceDatabase& database) { return database.tableExists<MaterialTable>(); }
bool materialColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<MaterialTable>(column);
}
void createMaterialTable(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        // The columns can be added only once the table exists, so the order matters. If adding
        // them fails, the savepoint also takes back the creation, and no half-built table remains.
        ChemistryTable::inSavepoint(db, "createMaterialTable", [&] {
            MaterialTable::create(db);
            (void)MaterialTable::addMissingColumns(db);
        });
    });
}
void dropMaterialTable(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) { MaterialTable::drop(db); });
}

} // namespace Chemistry

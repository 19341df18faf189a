// Composition types in the reference database of the chemistry records: the
// look-up behind the cache, loading every stored type into the cache, and
// storing a new type. Without an attached database the look-ups find nothing
// and storing writes nothing.
#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<CompositionType> CompositionType::databaseCompositionType(const Support::UUID& uuid) {
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    return database->query<CompositionTypeTable>(std::optional(uuid));
}

std::vector<CompositionType> CompositionType::loadFromReferenceDatabase() {
    const auto database = referenceDatabase();
    if (!database) return {};
    auto types = database->queryAll<CompositionTypeTable>();
    for (const auto& type : types) addToCache(type);
    return types;
}

// A new row (a stored UUID fails); cached once written.
void CompositionType::store(const CompositionType& type) {
    const auto database = referenceDatabase();
    if (!database) return;
    database->perform([&](SQLite::Database& db) { CompositionTypeTable::insert(type, db); });
    addToCache(type);
}

} // namespace Chemistry

// Line types in the reference database of the chemistry records: the look-up
// behind the cache, the search by molecule, and storing, testing and deleting
// one line type's row. Without an attached database the look-ups find
// nothing and the writes do nothing.
#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<LineType> LineType::databaseLineType(const std::optional<Support::UUID>& uuid) {
    const auto database = referenceDatabase();
    if (!database || !uuid) return std::nullopt;
    return database->query<LineTypeTable>(uuid);
}

std::optional<std::vector<LineType>> LineType::lineTypes(const Molecule& molecule, Support::IonType ionType,
                                                         int64_t degreeOfIonisation) {
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    return lineTypesWithMolecule(*database, molecule, ionType, degreeOfIonisation);
}

bool LineType::existsInReferenceDatabase(const std::optional<Support::UUID>& uuid) {
    const auto database = referenceDatabase();
    return database && database->exists<LineTypeTable>(uuid);
}

void LineType::storeInReferenceDatabase() const {
    if (const auto database = referenceDatabase()) database->save<LineTypeTable>(*this);
}

void LineType::deleteFromReferenceDatabase() const {
    if (const auto database = referenceDatabase()) database->deleteItem<LineTypeTable>(*this);
}

} // namespace Chemistry

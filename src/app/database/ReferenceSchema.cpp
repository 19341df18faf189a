/*
 * Builds the complete reference schema on an open connection and stamps it with the current
 * version. The chemistry tables come first, then any columns they still lack, then the
 * spectrometer tables, and the version last, all in one savepoint.
 */
#include "app/database/ReferenceSchema.hpp"

#include "Chemistry/database/ReferenceDatabase+ClusterTypes.hpp"
#include "Chemistry/database/ReferenceDatabase+CompositionType.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypeLibrary.hpp"
#include "Chemistry/database/ReferenceDatabase+Materials.hpp"
#include "Chemistry/database/ReferenceDatabase+ReferenceLibrary.hpp"
#include "Chemistry/database/ReferenceDatabase+SpectrumTemplates.hpp"
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/MaterialTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/UserVersion.hpp"

namespace Corvale {

void createReferenceSchema(const Support::ReferenceDatabase& database) {
    // The create functions that take the database object must work on this same connection, or
    // their tables would fall outside the savepoint.
    auto db = database.connection();
    Support::ReferenceDatabaseSQL::inSavepoint(*db, "createReferenceSchema", [&] {
        // The create calls have to precede the addMissingColumns() calls, which extend tables made
        // here; how much those calls added does not matter, so their results are dropped.
        Chemistry::createLineTypeTables(database);
        Chemistry::createClusterTypeTables(database);
        Chemistry::createCompositionTypeTables(database);
        Chemistry::createTargetTables(database);
        Chemistry::createSpectrumTemplateTables(database);
        Chemistry::createReferenceTables(database);
        Chemistry::createMaterialTable(database);
        Chemistry::CompatibilityTable::create(*db);
        (void)Chemistry::LineTypeTable::addMissingColumns(*db);
        (void)Chemistry::LineTypeLibraryTable::addMissingColumns(*db);
        (void)Chemistry::ClusterTypeTable::addMissingColumns(*db);
        (void)Chemistry::ClusterTypeLibraryTable::addMissingColumns(*db);
        (void)Chemistry::CompositionTypeTable::addMissingColumns(*db);
        (void)Chemistry::CompositionTypeLibraryTable::addMissingColumns(*db);
        (void)Chemistry::TemplateTypeTable::addMissingColumns(*db);
        (void)Chemistry::MaterialTable::addMissingColumns(*db);
        Instruments::createSpectrometerTables(database);
        // SQLite keeps user_version in the database file under transaction control, so a rollback
        // of the savepoint takes it back too. As the last step it is reached only when every table
        // call has returned without throwing.
        setUserVersion(*db, AppDatabase::currentVersion);
    });
}

} // namespace Corvale

/*
 * Installs, opens, migrates and updates the user's reference database file. AppInfo::setUp has to
 * run first, since copying, and connecting without a given path, abort when it has recorded none.
 * connect publishes a connection that migrate and the tables then borrow through database(); the
 * merge and verification methods open a fresh one through userConnection instead. Changes to the
 * schema and the default content run inside named savepoints, so an exception undoes that unit as
 * a whole.
 */
#include "app/database/AppDatabase.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/MaterialTable.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Chemistry/tables/TargetTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "app/database/AppInfo.hpp"
#include "app/database/DefaultCatalogVerification.hpp"
#include "app/database/DownloadedDatabase.hpp"
#include "app/database/ReferenceMigration.hpp"
#include "app/database/UserVersion.hpp"
#include "app/project/ProjectError.hpp"

namespace fs = std::filesystem;
namespace SQL = Support::ReferenceDatabaseSQL;
using Support::ReferenceDatabaseError;

namespace Corvale {
namespace {

constexpr auto log = Support::namedLogger<"AppDatabase">;

// Adds the column unless the table has one of that name; true when added.
bool addColumn(SQLite::Database& db, const ReferenceMigration::AddedColumn& column) {
    // SQLite refuses a second column of the same name, so the check comes first; it also lets a
    // step run over a file that already has some of its columns.
    if (SQL::columnExists(db, column.table, column.column)) return false;
    (void)SQL::executeSQL(db, "ALTER TABLE " + SQL::quoteIdentifier(column.table) + " ADD COLUMN " +
                                  SQL::quoteIdentifier(column.column) + " " + std::string(column.declaration));
    return true;
}

// Runs one step with its version raise; true when it added any column.
bool runStep(SQLite::Database& db, const ReferenceMigration::Step& step) {
    return SQL::inSavepoint(db, "migrationStep", [&] {
        // The probe is read before the loop adds anything, so it tells how the file was found; a
        // present column changes just the logging, and the missing ones are still added.
        const bool present = step.probe && SQL::columnExists(db, step.probe->table, step.probe->column);
        if (present) log()->error("{}", step.presentLog);
        bool added = false;
        for (const auto& column : step.columns) {
            if (!addColumn(db, column)) continue;
            added = true;
            if (!column.addedLog.empty()) log()->info("{}", column.addedLog);
        }
        // The move for version 23 comes after the loop, once the step's new columns are in place.
        if (step.from == 23) Chemistry::ClusterTypeTable::moveMoleculeToCluster(db);
        if (!present) {
            if (!step.changedLog.empty()) log()->info("{}", step.changedLog);
            if (!step.changedLogError.empty()) log()->error("{}", step.changedLogError);
        }
        // Raised inside the savepoint, so that columns and version are kept or undone together:
        // the step from 28 leaves the file at 29.
        setUserVersion(db, step.from + 1);
        return added;
    });
}

// The columns later layouts of the tables have beyond the migration's own.
void addWhatIsMissing(SQLite::Database& db) {
    SQL::inSavepoint(db, "migrationCompletion", [&] {
        // The argument is a default-made value that only carries the table's type into the generic
        // lambda; a table the file does not have is passed over.
        const auto complete = [&](auto table) {
            using Table = decltype(table);
            if (Table::tableExists(db)) (void)Table::addMissingColumns(db);
        };
        complete(Chemistry::LineTypeTable{});
        complete(Chemistry::LineTypeLibraryTable{});
        complete(Chemistry::ClusterTypeTable{});
        complete(Chemistry::ClusterTypeLibraryTable{});
        complete(Chemistry::CompositionTypeTable{});
        complete(Chemistry::CompositionTypeLibraryTable{});
        complete(Chemistry::TargetTable{});
        complete(Chemistry::TemplateTypeTable{});
        complete(Chemistry::SpectrumTemplateTable{});
        complete(Chemistry::MaterialTable{});
        Instruments::upgradeInstrumentTables(db);
    });
}

} // namespace

const std::shared_ptr<AppDatabase>& AppDatabase::shared() {
    static const auto instance = std::make_shared<AppDatabase>();
    return instance;
}

bool AppDatabase::exists() {
    const auto url = AppInfo::databaseURL();
    if (!url) return false;
    // With an error code, fs::exists gives false for a path it cannot examine instead of throwing.
    std::error_code error;
    return fs::exists(*url, error);
}

fs::path AppDatabase::shippedDatabaseURL() {
    const fs::path inResources = Support::Paths::resourcesDirectory() / "Reference" / "reference.sqlite";
    std::error_code error;
    if (fs::exists(inResources, error)) return inResources;
    // This fallback is returned unchecked, so the caller may get a path without a file.
    return Support::Paths::executableDirectory() / "Reference" / "reference.sqlite";
}

void AppDatabase::setUp() {
    log()->debug("setting up reference database....");
    Instruments::Spectrometer::setReferenceDatabase(shared());
    Chemistry::attachReferenceDatabase(shared());
    log()->debug("finished up reference database setup.");
}

void AppDatabase::createDefaultDatabase(const fs::path& source, bool consumeSource) {
    if (exists()) return;
    copyDatabaseToApplicationSupport(source, true, consumeSource);
}

void AppDatabase::copyDatabaseToApplicationSupport(const fs::path& source, bool dontReplace, bool consumeSource) {
    const auto reference = AppInfo::referenceURL();
    if (!reference) {
        std::fprintf(stderr, "%s:%d ApplicationSupport/Reference directory does not exist!\n",
                     "copyDatabaseToApplicationSupport(from:dontReplace:)", __LINE__);
        std::abort();
    }
    const fs::path destination = *reference / "reference.sqlite";
    if (dontReplace && exists()) return;
    // The temporary lies in the destination's directory, so the final rename stays within one file
    // system; the fresh UUID keeps two copies running at once from sharing a file.
    const fs::path temporary = *reference / (".reference-" + Support::UUID().uuidString() + ".sqlite.partial");
    try {
        bool moved = false;
        if (consumeSource && fs::is_regular_file(source)) {
            std::error_code error; // another file system: copied instead
            fs::rename(source, temporary, error);
            moved = !error;
        }
        if (!moved) fs::copy_file(source, temporary, fs::copy_options::overwrite_existing);
        fs::rename(temporary, destination);
    } catch (...) {
        // Removal reports into an ignored code, so that it cannot throw in place of the
        // ProjectError, which carries the first exception.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw ProjectError(ProjectError::ErrorType::fileOperationError,
                           "Failed to copy reference database file to ApplicationSupport", std::nullopt,
                           std::current_exception());
    }
}

void AppDatabase::connect(const std::optional<fs::path>& url) {
    // Lowered before the open and raised again after the new connection is stored, so a thread
    // that reads true finds a connection; when the open fails it stays false.
    available_.store(false);
    auto path = url ? url : AppInfo::databaseURL();
    if (!path) {
        std::fprintf(stderr, "Reference database directory does not exist\n");
        std::abort();
    }
    std::shared_ptr<SQLite::Database> db;
    try {
        db = std::make_shared<SQLite::Database>(path->string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (...) {
        throw ReferenceDatabaseError::from(std::current_exception());
    }
    database_.write(std::move(db));
    log()->info("Connected DB to {}", path->string());
    available_.store(true);
}

ReferenceMigrationResult AppDatabase::migrate() {
    const auto db = database();
    if (!db) return ReferenceMigrationResult::noConnection;
    // Read once, because each step raises the stored version; the tests below must compare with
    // the version the file came with.
    const int32_t start = userVersion(*db);
    log()->info("Current database version is {}", start);
    bool ran = false;
    bool rewriteLineTypes = false;
    for (const auto& step : ReferenceMigration::steps()) {
        // A file at 28 skips the step from 23 and begins with the one from 28.
        if (step.from < start) continue;
        if (start < 23 || start >= currentVersion) break;
        const bool added = runStep(*db, step);
        // The rewrite is owed only when the step from 28 added a column here; it waits until
        // addWhatIsMissing has completed the table it reads and writes.
        if (step.from == 28 && added) rewriteLineTypes = true;
        ran = true;
    }
    if (ran) addWhatIsMissing(*db);
    log()->info(" Database up to date (userVersion: {})", userVersion(*db));
    if (rewriteLineTypes) {
        SQL::inSavepoint(*db, "lineTypeRewrite", [&] {
            for (const auto& lineType : Chemistry::LineTypeTable::queryAll(*db))
                (void)Chemistry::LineTypeTable::update(lineType, *db);
        });
        log()->error(" Updated all line types in databse");
    }
    return ran ? ReferenceMigrationResult::migrated : ReferenceMigrationResult::upToDate;
}

// Opens a new connection on each call and replaces the shared one; the returned pointer keeps it
// alive for the caller even if another connect follows.
std::shared_ptr<SQLite::Database> AppDatabase::userConnection() {
    connect();
    auto db = database();
    if (!db) throw ReferenceDatabaseError::noDataBaseConnection();
    return db;
}

void AppDatabase::mergeCompatibilities(SQLite::Database& user, const fs::path& source) {
    const auto downloaded = openDownloadedDatabase(source);
    for (const auto& pair : Chemistry::CompatibilityTable::queryAll(*downloaded)) {
        // Skipping entries that do not have exactly two members keeps the indexes 0 and 1 below in
        // range.
        if (pair.compatibles.size() != 2) continue;
        if (SQL::countRows(user, Chemistry::CompatibilityTable::table, "uuid", pair.compatibles[0].uuidString()) == 0)
            Chemistry::CompatibilityTable::insert(pair.compatibles[0], pair.compatibles[1], user);
    }
}

void AppDatabase::mergeCompatibilities(const fs::path& source) {
    const auto user = userConnection();
    SQL::inSavepoint(*user, "mergeCompatibilities", [&] { mergeCompatibilities(*user, source); });
}

void AppDatabase::withUserDatabase(const fs::path& source, const Verification& verification) {
    const auto user = userConnection();
    SQL::inSavepoint(*user, "verifyUserDatabase", [&] { verification(*user, source.string()); });
}

void AppDatabase::updateUserDatabase(const fs::path& source) {
    // Tested before connecting, because userConnection would create an empty file where there is
    // none.
    if (!exists()) return;
    const auto user = userConnection();
    SQL::inSavepoint(*user, "updateUserDatabase", [&] {
        // Uses the static overload on the same connection, so the pairs and both catalog checks
        // share this one savepoint.
        mergeCompatibilities(*user, source);
        DefaultCatalogVerification::verifyDefaultLineCatalogs(*user, source.string());
        DefaultCatalogVerification::verifyDefaultClusterCatalogs(*user, source.string());
    });
}

} // namespace Corvale

// corvale-make-reference OUTPUT
// Writes the reference database Corvale ships: every table at the current
// schema version, the built-in spectrometers and the default line, cluster
// and composition catalogs, each marked as default. The file is written under
// a temporary name beside OUTPUT and renamed when complete.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/core/streams/Paths.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "app/database/ReferenceSchema.hpp"

namespace fs = std::filesystem;

namespace {

// The built-in spectrometers; Tavo and Ruma must be importable (three gain
// stages, three auxiliary waveforms).
void writeSpectrometers(const Support::ReferenceDatabase& database) {
    const auto catalogue =
        Instruments::catalogEntries(Support::Paths::resourcesDirectory() / "Instruments" / "Spectrometers.plist");
    // An empty catalogue would otherwise pass unnoticed and give a database without spectrometers.
    if (catalogue.empty()) throw std::runtime_error("no built-in spectrometers");
    for (const auto& entry : catalogue) {
        const auto spectrometer = Instruments::spectrometerFromCatalogEntry(entry);
        const std::string family = spectrometer->family.read();
        // Checked before the entry is stored. The exception leaves the savepoint and reaches main,
        // which deletes the partial file, so one bad entry stops the whole build.
        if ((family == "Tavo" || family == "Ruma") &&
            (spectrometer->numberOfGainStages() != 3 || spectrometer->auxiliaryDefinitions.read().size() != 3))
            throw std::runtime_error("the built-in " + family + " spectrometer is not importable");
        Instruments::upsertSpectrometer(database, spectrometer);
    }
}

void writeCatalogs(SQLite::Database& db) {
    Chemistry::LineTypeLibrary lines(true);
    // The mark is set before the insert, since the insert is the only step here that writes the
    // library to the database.
    lines.setIsDefault(true);
    Chemistry::LineTypeLibraryTable::insert(lines, db);

    const auto clusters = Chemistry::ClusterTypeLibrary::defaultLibrary();
    clusters->setIsDefault(true);
    Chemistry::ClusterTypeLibraryTable::insert(*clusters, db);

    Chemistry::CompositionTypeLibrary compositions;
    compositions.loadDefault();
    compositions.setIsDefault(true);
    Chemistry::CompositionTypeLibraryTable::insert(compositions, db);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const fs::path output = argv[1];
    // The suffix keeps the temporary file in the directory of the output, so the final rename
    // stays within one file system.
    const fs::path temporary = output.string() + ".partial";
    try {
        fs::create_directories(output.parent_path());
        // A file left by an interrupted run would be opened as it is, and the schema would then be
        // created on top of old content.
        fs::remove(temporary);
        {
            // The inner block limits the life of the connection: it is closed before the file is
            // renamed or, after an exception, removed.
            auto database = std::make_shared<Support::MockAppDataBase>();
            database->databaseValue =
                std::make_shared<SQLite::Database>(temporary.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The tables must exist before the content is written into them.
            Corvale::createReferenceSchema(*database);
            auto& db = *database->databaseValue;
            // Spectrometers and catalogs are written as one unit under a single savepoint.
            Support::ReferenceDatabaseSQL::inSavepoint(db, "shippedContent", [&] {
                writeSpectrometers(*database);
                writeCatalogs(db);
            });
            // SQLite refuses VACUUM inside a transaction, so it has to wait until the savepoint
            // has ended.
            db.exec("VACUUM");
        }
        // Reached only when every step has succeeded, so an existing output stays untouched until
        // a complete file can take its place.
        fs::rename(temporary, output);
    } catch (const std::exception& error) {
        // The overload with an error code doesn't throw, so a failed clean-up can't hide the error
        // reported below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}

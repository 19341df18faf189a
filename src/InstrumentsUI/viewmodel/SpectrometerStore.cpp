/*
 * Gives the editor one set of load, query, save and remove calls over two stores, the reference
 * database and the project's archive directory, picked by `archive`. Each call first checks that
 * the picked store is available and throws if it isn't, then hands the work to the Instruments
 * functions. Nothing is kept between calls.
 */
#include "InstrumentsUI/viewmodel/SpectrometerStore.hpp"

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/spectrometer/SpectrometerError.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

namespace InstrumentsUI::SpectrometerStore {

namespace {

// Throws a different error type per store; with `archive` true the database is not consulted at
// all.
void requireStore(bool archive) {
    if (archive) {
        if (!Instruments::archiveDirectory())
            throw Instruments::SpectrometerError::directoryDoesNotExist(
                "Project's spectrometers directory does not exist!");
    } else if (!Instruments::Spectrometer::referenceDatabase()) {
        throw Support::ReferenceDatabaseError::noDataBaseConnection();
    }
}

} // namespace

void load(Instruments::Spectrometer& spectrometer, const Support::UUID& uuid, bool archive) {
    requireStore(archive);
    if (!archive) return Instruments::load(spectrometer, uuid);
    // Carries only the uuid, because the archive file name is derived from a Spectrometer.
    Instruments::Spectrometer named;
    named.uuid.write(uuid);
    // Dereferencing the directory relies on requireStore having thrown when there is none.
    const auto file = *Instruments::archiveDirectory() / Instruments::spectrometerArchiveFileName(named);
    // Read into a temporary first, so a load that throws leaves the caller's `spectrometer`
    // untouched.
    Instruments::Spectrometer stored;
    Instruments::load(stored, file);
    spectrometer.copyFrom(stored);
}

void load(Instruments::Spectrometer& spectrometer, const std::string& family, int64_t version, bool archive) {
    requireStore(archive);
    Instruments::load(spectrometer, family, version, archive);
}

// An unavailable store throws, so an empty result comes from the query itself.
std::optional<std::vector<std::string>> families(bool archive) {
    requireStore(archive);
    return Instruments::availableFamilies(archive);
}

std::optional<std::vector<std::string>> versions(const std::string& family, bool archive) {
    requireStore(archive);
    return Instruments::availableVersions(family, archive);
}

std::optional<int64_t> lastVersion(const std::string& family, bool archive) {
    requireStore(archive);
    return Instruments::latestVersion(family, archive);
}

void save(const std::shared_ptr<Instruments::Spectrometer>& spectrometer, bool archive) {
    requireStore(archive);
    Instruments::save(spectrometer, archive);
}

void remove(const std::shared_ptr<Instruments::Spectrometer>& spectrometer, bool archive) {
    requireStore(archive);
    Instruments::remove(spectrometer, archive);
}

} // namespace InstrumentsUI::SpectrometerStore

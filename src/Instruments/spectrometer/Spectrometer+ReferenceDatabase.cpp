/*
 * Moves spectrometer definitions between memory and one of two stores, the archive or the
 * reference database, chosen by a flag in most calls. Archive paths make sure the archive index is
 * filled before they walk it; database paths fetch the shared connection and decide for themselves
 * what its absence means. Loads find a stored definition first and copy it into the caller's
 * object last, so a failed look-up leaves that object as it was. The single-answer functions at
 * the end build on the load by family and version and turn its errors into a fallback value.
 */
#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"

#include <algorithm>

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Instruments {

namespace {

constexpr auto log = Support::namedLogger<"Instruments">;

// Runs a database step, turning its error into referenceDatabaseError.
template <typename Body>
decltype(auto) databaseStep(Body&& body) {
    // Only ReferenceDatabaseError is translated; other exceptions pass through unchanged. The
    // body's result is returned with its exact type, so steps that return nothing work as well.
    try {
        return std::forward<Body>(body)();
    } catch (const Support::ReferenceDatabaseError& error) {
        throw SpectrometerError::referenceDatabaseError(error);
    }
}

std::string notInDataBase(const std::string& what) { return "Spectrometer " + what + " is not in data base"; }

std::vector<std::string> decimal(std::vector<int64_t> versions) {
    // Sorting must come before the conversion: as integers 2 precedes 10, but as text "10" would
    // precede "2". The parameter is a copy, so the caller's list keeps its order.
    std::sort(versions.begin(), versions.end());
    std::vector<std::string> texts;
    for (auto v : versions) texts.push_back(std::to_string(v));
    return texts;
}

std::vector<int64_t> archivedVersions(const std::string& family) {
    // The index is filled on first need. While it stays empty, each further call tries the load
    // again.
    if (archiveIndex().empty()) loadSpectrometerArchives();
    std::vector<int64_t> versions;
    // One local holds the index so that find and end refer to the same container.
    const auto index = archiveIndex();
    if (const auto f = index.find(family); f != index.end())
        for (const auto& [version, url] : f->second) versions.push_back(version);
    return versions;
}

// None means there is no database, while an empty list means the store was asked and holds no
// version of the family. The callers rely on that difference.
std::optional<std::vector<int64_t>> versionsOf(const std::string& family, bool fromArchive) {
    if (fromArchive) return archivedVersions(family);
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return std::nullopt;
    return databaseStep([&] { return spectrometerVersions(*database, family); });
}

} // namespace

// ---- saving, deleting, listing ----

namespace {

// The stamps of a database save, and its log line.
void stampForDatabase(Spectrometer& spectrometer) {
    // The stamps go onto the caller's object before anything is stored, so the stored row carries
    // them: revision 4 is saved as 5. They also remain on the object when the store step throws.
    spectrometer.revision.write(spectrometer.revision.read() + 1);
    spectrometer.lastSaved.write(Support::Date::now());
    spectrometer.catalogVersion.write(currentCatalogVersion);
    log()->info("Update Spectrometer {}.{} in data base", spectrometer.family.read(), spectrometer.version.read());
}

} // namespace

void save(const std::shared_ptr<Spectrometer>& spectrometer, bool toArchive) {
    if (toArchive) return saveToArchive(*spectrometer);
    stampForDatabase(*spectrometer);
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return;
    databaseStep([&] { upsertSpectrometer(*database, spectrometer); });
}

void saveUpgraded(Spectrometer& spectrometer) {
    stampForDatabase(spectrometer);
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return;
    // The upsert is given a shared definition in save(), but only a reference is at hand here, so
    // a copy is stored. It is taken after stamping and therefore carries the new revision.
    databaseStep([&] { upsertSpectrometer(*database, spectrometer.copy()); });
}

void remove(const std::shared_ptr<Spectrometer>& spectrometer, bool fromArchive) {
    if (fromArchive) return deleteFromArchive(*spectrometer);
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return;
    // The row is chosen by uuid, so changing the family or version in memory does not change which
    // one is deleted.
    databaseStep([&] { deleteSpectrometer(*database, spectrometer->uuid.read()); });
}

std::optional<std::vector<std::string>> spectrometerNames(bool fromArchive) {
    if (fromArchive) return spectrometerNamesFromArchive();
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return std::nullopt;
    return databaseStep([&] { return Instruments::spectrometerNames(*database); });
}

// ---- loads ----

void load(Spectrometer& spectrometer, const Support::UUID& uuid) {
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return;
    // Not wrapped in databaseStep, so a database error reaches the caller as
    // ReferenceDatabaseError, the same type as the notFound below.
    const auto found = storedSpectrometer(*database, uuid);
    if (!found) throw Support::ReferenceDatabaseError::notFound(notInDataBase(uuid.uuidString()));
    spectrometer.copyFrom(**found);
}

void load(Spectrometer& spectrometer, const std::string& family, int64_t version, bool fromArchive) {
    if (fromArchive) return loadArchive(spectrometer, family, version);
    std::vector<std::shared_ptr<Spectrometer>> candidates;
    if (const auto database = Spectrometer::referenceDatabase())
        candidates = databaseStep([&] { return spectrometers(*database, family, version); });
    // A missing database also ends here, because the candidate list then stays empty. This differs
    // from the load by uuid, which returns quietly without a connection.
    if (candidates.empty())
        throw SpectrometerError::archiveIsUndefined(notInDataBase(family + "." + std::to_string(version)));
    // Family and version must identify exactly one row; with two matches there is no rule for
    // preferring either, so nothing is copied.
    if (candidates.size() > 1) throw SpectrometerError::notUnique(family, version);
    spectrometer.copyFrom(*candidates.front());
}

bool loadNamed(Spectrometer& spectrometer, const std::string& name, bool fromArchive) {
    if (fromArchive) {
        if (archiveIndex().empty()) loadSpectrometerArchives();
        for (const auto& [family, versions] : archiveIndex())
            for (const auto& [version, url] : versions) {
                // The index knows only families and versions, so archives are loaded one after
                // another until a name matches. A separate candidate keeps the contents of
                // non-matching archives out of the caller's object, and the first match in index
                // order wins.
                Spectrometer candidate;
                load(candidate, url);
                if (candidate.name.read() == name) {
                    spectrometer.copyFrom(candidate);
                    return true;
                }
            }
        return false;
    }
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return false;
    const auto found = databaseStep([&] { return firstSpectrometer(*database, name); });
    // An unknown name is an error in the database but a plain false in the archive search above;
    // false from this branch means only that there is no database.
    if (!found) throw SpectrometerError::archiveIsUndefined(notInDataBase(name));
    spectrometer.copyFrom(**found);
    return true;
}

std::optional<std::vector<std::string>> availableFamilies(bool fromArchive) {
    if (fromArchive) {
        if (archiveIndex().empty()) loadSpectrometerArchives();
        std::vector<std::string> families;
        for (const auto& [family, versions] : archiveIndex()) families.push_back(family); // the index is sorted
        return families;
    }
    const auto database = Spectrometer::referenceDatabase();
    if (!database) return std::nullopt;
    return databaseStep([&] { return spectrometerFamilies(*database); });
}

std::optional<std::vector<std::string>> availableVersions(const std::string& family, bool fromArchive) {
    const auto versions = versionsOf(family, fromArchive);
    if (!versions) return std::nullopt;
    return decimal(*versions);
}

std::optional<int64_t> latestVersion(const std::string& family, bool fromArchive) {
    const auto versions = versionsOf(family, fromArchive);
    if (!versions || versions->empty()) return std::nullopt;
    // The versions arrive in no guaranteed order, hence the scan. The emptiness check above is
    // required, since max_element on an empty list returns end, which must not be dereferenced.
    return *std::max_element(versions->begin(), versions->end());
}

std::optional<int64_t> earliestVersion(const std::string& family, bool fromArchive) {
    const auto versions = versionsOf(family, fromArchive);
    if (!versions || versions->empty()) return std::nullopt;
    return *std::min_element(versions->begin(), versions->end());
}

// ---- look-ups by identity, family and version ----

void reload(Spectrometer& spectrometer) {
    // The row is found by the family and version now in memory, not by uuid, so after either was
    // edited a different row is loaded or the load throws.
    load(spectrometer, spectrometer.family.read(), spectrometer.version.read(), false);
}

std::shared_ptr<Spectrometer> storedSpectrometer(const std::string& family, int64_t version) {
    auto s = Spectrometer::make();
    load(*s, family, version, false);
    return s;
}

std::shared_ptr<Spectrometer> storedSpectrometer(const Support::UUID& uuid) {
    // The load by uuid does nothing without a database, so without this check the caller would
    // receive a freshly made definition as if it had been stored.
    if (!Spectrometer::referenceDatabase()) throw Support::ReferenceDatabaseError::noDataBaseConnection();
    auto s = Spectrometer::make();
    load(*s, uuid);
    return s;
}

namespace StoredSpectrometer {

namespace {

// Each question loads the whole definition from the database again, so asking several costs
// several loads. Both the load and the read run inside the try, so a missing or ambiguous row is
// logged and answered with the fallback. An absent family gives the fallback without a log entry.
template <typename Answer, typename Read>
Answer answer(const std::optional<std::string>& family, int64_t version, Answer fallback, Read read) {
    if (!family) return fallback;
    try {
        const auto s = storedSpectrometer(*family, version);
        return read(*s);
    } catch (const std::exception& error) {
        Support::namedLogger<"Instruments">()->error("failed to load spectrometer {} {}: {}", *family, version, error.what());
        return fallback;
    }
}

} // namespace

std::optional<std::string> name(const std::optional<std::string>& family, int64_t version) {
    // The answer type is spelled out because it would otherwise be deduced from std::nullopt, and
    // the name could not be returned.
    return answer<std::optional<std::string>>(family, version, std::nullopt,
                                              [](const Spectrometer& s) { return s.name.read(); });
}
bool isReflectron(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false,
                  [](const Spectrometer& s) { return s.spectrometerType.read() == SpectrometerType::reflectron; });
}
bool needsSpiceData(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false, [](const Spectrometer& s) { return s.needsSpiceData.read(); });
}
bool isArticulatable(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false, [](const Spectrometer& s) { return s.isArticulatable.read(); });
}
std::optional<Spice::SpiceObject> spiceSC(const std::optional<std::string>& family, int64_t version) {
    // Returns the stored object whether or not the definition needs SPICE data.
    return answer<std::optional<Spice::SpiceObject>>(family, version, std::nullopt,
                                                     [](const Spectrometer& s) { return s.spiceSC.read(); });
}
bool hasMultipleGainStages(const std::optional<std::string>& family, int64_t version) {
    // A single stage does not count: one entry gives false, two give true.
    return answer(family, version, false, [](const Spectrometer& s) { return s.dynodesDefinition.read().size() > 1; });
}
bool hasAdcNoise(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false, [](const Spectrometer& s) { return s.hasAdcNoise.read(); });
}
bool hasOrbitObservables(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false, [](const Spectrometer& s) {
        // An unset list and an empty one both answer false.
        const auto items = s.orbitObservables.read();
        return items && !items->empty();
    });
}
bool isDualPolarity(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false,
                  [](const Spectrometer& s) { return s.polarity.read() == Support::Polarity::dual; });
}
bool isGainStage(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false, [](const Spectrometer& s) { return s.isGainStage.read(); });
}
bool usesCcsdsPackets(const std::optional<std::string>& family, int64_t version) {
    return answer(family, version, false,
                  [](const Spectrometer& s) { return s.eventDataSource.read() == EventDataSource::ccsdsPackets; });
}

} // namespace StoredSpectrometer

} // namespace Instruments

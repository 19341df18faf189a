/*
 * Stores spectrometers as archive files and finds them again by family and version. Saving encodes
 * a copy into a property list, wraps it in a keyed archive and replaces the file; loading runs the
 * same steps backwards, copies the result into the caller's object and upgrades it. The directory
 * and the index are process-wide state behind synchronized boxes. An empty index means "not read
 * yet": saving and deleting clear it, and the next lookup scans the directory again, so the
 * directory must be set before any of these calls.
 */
#include "Instruments/spectrometer/Spectrometer+Archive.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <system_error>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

namespace Instruments {

namespace fs = std::filesystem;

namespace {

// The box is a function-local static, so it is built on first use and is ready even when another
// file's static initializer asks for it. The index and URL boxes follow the same pattern.
Support::Synchronized<std::optional<fs::path>>& directoryBox() {
    static Support::Synchronized<std::optional<fs::path>> box;
    return box;
}

Support::Synchronized<ArchiveIndex>& indexBox() {
    static Support::Synchronized<ArchiveIndex> box;
    return box;
}

constexpr auto log = Support::namedLogger<"Instruments">;

constexpr const char* unarchiveFailure = "Failed to unarchive Spectrometer object.";
constexpr const char* noDirectory = "Project's spectrometers directory does not exist!";

// Opened in binary mode so that no platform translates line endings inside the archive bytes. A
// file that cannot be opened gives the same message as one that cannot be decoded.
std::vector<uint8_t> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SpectrometerError::archiveError(unarchiveFailure);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::optional<fs::path> archiveDirectory() { return directoryBox().read(); }
void setArchiveDirectory(std::optional<fs::path> directory) { directoryBox().write(std::move(directory)); }
// Returns a copy of the index, so changing the result does not affect the shared one; in-place
// changes go through indexBox().modify.
ArchiveIndex archiveIndex() { return indexBox().read(); }
void setArchiveIndex(ArchiveIndex index) { indexBox().write(std::move(index)); }

namespace {
using ArchiveURLs = std::optional<std::vector<std::optional<fs::path>>>;
Support::Synchronized<ArchiveURLs>& urlsBox() {
    static Support::Synchronized<ArchiveURLs> box;
    return box;
}
} // namespace

ArchiveURLs archiveURLs() { return urlsBox().read(); }
void setArchiveURLs(ArchiveURLs urls) { urlsBox().write(std::move(urls)); }

// The name depends on the uuid alone. Saving a definition again replaces its own file, and a
// changed family or version does not leave a second file behind.
std::string spectrometerArchiveFileName(const Spectrometer& s) {
    return "spectrometer" + s.uuid.read().uuidString() + ".instrument";
}

// The encoder gets a shared pointer to a copy, the same pointer type that
// spectrometerFromArchiveData decodes; the two have to change together.
std::vector<uint8_t> archiveData(const Spectrometer& s) {
    try {
        Support::PropertyListEncoder encoder;
        const auto plist = encoder.encode(std::shared_ptr<Spectrometer>(s.copy()));
        return Support::KeyedArchiver::archivedData(Support::Data(plist));
    } catch (const std::exception& error) {
        throw SpectrometerError::archiveError(std::string("Failed to write Spectrometer archive: ") + error.what());
    }
}

// Null and an exception mean different things here: null is a readable archive with another kind
// of root, which directory scans skip, while an exception means that the bytes could not be
// decoded.
std::shared_ptr<Spectrometer> spectrometerFromArchiveData(std::span<const uint8_t> bytes) {
    try {
        const Support::KeyedUnarchiver unarchiver(bytes);
        const auto root = unarchiver.rootObject();
        // An object archived under another class (an archive of the spectrometer
        // object itself) is not read here.
        const auto value = root.value();
        if (!root.className().empty() || value.kind() != Support::CodingValue::Kind::data) return nullptr;
        return Support::PropertyListDecoder().decode<std::shared_ptr<Spectrometer>>(value.data());
    } catch (const SpectrometerError&) {
        throw;
    } catch (const std::exception&) {
        throw SpectrometerError::archiveError(unarchiveFailure);
    }
}

void writeArchive(const Spectrometer& s, const fs::path& file) {
    // The bytes are complete before the file is touched, so a definition that fails to encode
    // leaves an existing archive as it was.
    const auto bytes = archiveData(s);
    try {
        Support::replaceFile(file, bytes);
    } catch (const std::system_error&) {
        throw SpectrometerError::archiveError("Failed to write Spectrometer archive: the file " + file.string() +
                                              " cannot be written.");
    }
}

std::shared_ptr<Spectrometer> unarchive(const fs::path& file) { return spectrometerFromArchiveData(readFile(file)); }

void load(Spectrometer& s, const fs::path& file) {
    // The archive is decoded in full before anything is copied, so a failed load leaves the
    // caller's object unchanged.
    const auto loaded = unarchive(file);
    if (!loaded)
        throw SpectrometerError::unarchiveError("Spectrometer.load(url:):124 Failed to unarchive spectrometer @ " +
                                                file.string() + "!");
    s.copyFrom(*loaded);
    log()->info("Loaded spectrometer <{}.{}>", s.family.read(), s.version.read());
    // Upgrading is part of loading, so reading an archive with a different catalogue version also
    // triggers a save.
    upgrade(s);
}

// The electrode step comes before the version test and thus runs on every call, even for a
// definition that is already current.
void upgrade(Spectrometer& s) {
    auto electrodes = s.electrodeDefinitions.read().values();
    if (!electrodes.empty()) {
        std::vector<size_t> order(electrodes.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return electrodes[a].id < electrodes[b].id; });
        for (size_t i = 0; i < electrodes.size(); ++i) electrodes[i].index = int64_t(order[i]);
        s.electrodeDefinitions.write(std::move(electrodes));
    }
    const float version = s.catalogVersion.read();
    // The exact float comparison works because 2.0 has an exact binary form and is stored from
    // this same constant.
    if (version == currentCatalogVersion) return;
    log()->info("Upgrade Spectrometer {}.{} from version {:f} to {:f}", s.family.read(), s.version.read(),
                double(version), double(currentCatalogVersion));
    // Set before saving, so that the saved definition carries the current version and is not
    // upgraded again at its next load.
    s.catalogVersion.write(currentCatalogVersion);
    saveUpgraded(s);
}

// The stamps are set before the archive is written so that the file contains them. They also stay
// on the object when there is no directory or the write throws: revision 4 becomes 5 either way.
void saveToArchive(Spectrometer& s) {
    s.revision.write(s.revision.read() + 1);
    s.lastSaved.write(Support::Date::now());
    s.catalogVersion.write(currentCatalogVersion);
    const auto directory = archiveDirectory();
    if (!directory) {
        log()->error(noDirectory);
        return;
    }
    writeArchive(s, *directory / spectrometerArchiveFileName(s));
    // The family and version index no longer matches the directory: read it anew at the next lookup.
    setArchiveIndex({});
}

void deleteFromArchive(const Spectrometer& s) {
    const auto directory = archiveDirectory();
    if (!directory) {
        log()->error(noDirectory);
        return;
    }
    std::error_code error;
    // fs::remove returns false without an error code when the file does not exist, so deleting a
    // definition that was never archived also throws. The index is cleared only after a successful
    // removal.
    if (!fs::remove(*directory / spectrometerArchiveFileName(s), error) || error)
        throw SpectrometerError::archiveError("Failed to remove archive!");
    setArchiveIndex({});
}

// Entries are not filtered by extension, so any visible file in the directory is later treated as
// an archive.
std::vector<std::string> archiveFileNames(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) throw SpectrometerError::directoryDoesNotExist(directory.string());
    for (const auto& entry : it)
        if (auto name = entry.path().filename().string(); !Support::isHiddenOrTemporaryFileName(name))
            names.push_back(std::move(name));
    // Directory iteration has no defined order; sorting makes the results repeatable and settles
    // which of two duplicates loadSpectrometerArchives keeps.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<std::string>> spectrometerNamesFromArchive() {
    const auto directory = archiveDirectory();
    if (!directory) {
        log()->error(noDirectory);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // Archives with another kind of root are passed over, but a file that cannot be decoded ends
    // the listing with its exception.
    for (const auto& file : archiveFileNames(*directory))
        if (const auto s = unarchive(*directory / file)) names.push_back(s->name.read());
    if (names.empty()) return std::nullopt;
    return names;
}

// Clears the index first, so entries of files that have since been removed do not survive a new
// scan.
void loadSpectrometerArchives() {
    setArchiveIndex({});
    const auto directory = archiveDirectory();
    if (!directory) {
        log()->error(noDirectory);
        return;
    }
    for (const auto& file : archiveFileNames(*directory)) {
        const auto url = *directory / file;
        const auto s = unarchive(url);
        if (!s) continue;
        const auto family = s->family.read();
        const auto version = s->version.read();
        // Test and insertion happen inside one modify call; a separate read and write of the whole
        // index could lose an entry added in between. If two files hold the same family and
        // version, the first in file-name order stays and the second is only logged.
        indexBox().modify([&](ArchiveIndex& index) {
            auto& versions = index[family];
            if (versions.contains(version))
                log()->info("Spectrometer {} {} already added to list", family, version);
            else
                versions.emplace(version, url);
        });
    }
}

// The scan runs only while the index is empty. With an empty directory it stays empty, so each
// lookup scans again and then throws archiveIsUndefined.
void loadArchive(Spectrometer& s, const std::string& family, int64_t version) {
    if (archiveIndex().empty()) loadSpectrometerArchives();
    // The local copy keeps the iterators below valid, even if the shared index is replaced during
    // the search.
    const auto index = archiveIndex();
    if (const auto f = index.find(family); f != index.end())
        if (const auto v = f->second.find(version); v != f->second.end()) return load(s, v->second);
    throw SpectrometerError::archiveIsUndefined("Spectrometer " + family + "." + std::to_string(version) +
                                                " is not known!");
}

// True means that no exception occurred, not that archives exist: a missing directory is only
// logged by the scan and still gives true. Exceptions are logged here and become false, for
// callers that cannot handle them.
bool ensureArchivesLoaded() {
    if (!archiveIndex().empty()) return true;
    try {
        loadSpectrometerArchives();
        return true;
    } catch (const std::exception& error) {
        log()->error("{}", error.what());
        return false;
    }
}

} // namespace Instruments

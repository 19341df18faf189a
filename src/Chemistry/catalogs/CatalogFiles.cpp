/*
 * Gives the catalogs their file operations: checking and making identifiers, reading and replacing
 * files, listing a directory, sorting names, and planning which archives to keep. The functions
 * share no state of their own. The plan is worked out from the list of archives handed in and
 * touches no file; it returns paths, and acting on them is left to the caller.
 */
#include "Chemistry/catalogs/CatalogFiles.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "Support/formatting/Collation.hpp"

namespace Chemistry {

namespace fs = std::filesystem;

namespace CatalogFiles {

const std::shared_ptr<spdlog::logger>& catalogLog() { return Support::namedLogger<"Chemistry">(); }

// An identifier must work as a single file name: "a/b" would lead into another directory, ".." to
// the parent, and a null character would cut the path short in system calls.
bool isUsableIdentifier(std::string_view identifier) {
    return !identifier.empty() && identifier != "." && identifier != ".." &&
           identifier.find('/') == std::string_view::npos && identifier.find('\0') == std::string_view::npos;
}

std::string newIdentifier() { return Support::UUID().uuidString(); }

void writeReplacing(const CatalogPath& path, const std::vector<uint8_t>& bytes) { Support::replaceFile(path, bytes); }

std::vector<uint8_t> readAll(const CatalogPath& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // The stream-buffer iterators copy the bytes unchanged, white space included. An empty file
    // gives an empty vector; only a file that cannot be opened throws above.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> entryNames(const CatalogPath& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code nothing is thrown for a missing or unreadable directory: the list is
    // then empty, or holds the names met before the error.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && !Support::isHiddenOrTemporaryFileName(name)) names.push_back(std::move(name));
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
bool collatedLess(const std::string& a, const std::string& b) { return Support::localizedCaseInsensitiveLess(a, b); }
} // namespace

// Names that collate as equal keep their incoming order, since the sort is stable.
void sortByName(std::vector<std::string>& names) { std::stable_sort(names.begin(), names.end(), collatedLess); }

void sortByName(std::vector<CatalogEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CatalogEntry& a, const CatalogEntry& b) { return collatedLess(a.first, b.first); });
}

SweepPlan planSweep(const std::vector<ArchiveFound>& found, const std::optional<CatalogPath>& written) {
    // The archive kept among those of one key, by the rule of dates and
    // identifiers: once per name for the index, and once per catalog of a
    // name, so that a catalog that lost its name to another keeps one copy.
    const auto keep = [&](auto& kept, const auto& key, const ArchiveFound& archive) {
        // The first archive of a key is registered at once; later ones must displace it.
        auto [slot, inserted] = kept.emplace(key, &archive);
        if (inserted) return;
        const ArchiveFound* registered = slot->second;
        if (written && registered->path == *written) return;
        // The written archive wins over every other. Otherwise an archive needs an identifier to
        // displace one, and then beats one without an identifier whatever the dates, or one with
        // an older date. On equal dates the earlier in `found` stays.
        const bool replaces = (written && archive.path == *written) ||
                              (archive.hasIdentifier &&
                               (!registered->hasIdentifier || registered->lastSaved < archive.lastSaved));
        if (replaces) slot->second = &archive;
    };
    std::map<std::string, const ArchiveFound*> keptByName;
    std::map<std::pair<std::string, Support::UUID>, const ArchiveFound*> keptByCatalog;
    for (const auto& archive : found) {
        keep(keptByName, archive.name, archive);
        keep(keptByCatalog, std::pair(archive.name, archive.uuid), archive);
    }
    SweepPlan plan;
    for (const auto& [name, archive] : keptByName) {
        plan.archivesByName.emplace(name, archive->path);
        plan.uuidsByName.emplace(name, archive->uuid);
    }
    // Take three archives of one name: catalog U dated 10 and 20, and catalog V dated 15, all with
    // identifiers. The one dated 20 gets the name, the one dated 10 is stale, and V's goes to
    // `otherCatalogs` as the kept copy of its catalog.
    for (const auto& archive : found) {
        // Addresses are compared, so two entries with equal contents are still told apart.
        if (keptByName.at(archive.name) == &archive) continue;
        const bool copyKept = keptByCatalog.at(std::pair(archive.name, archive.uuid)) == &archive;
        // The written path is never listed as stale, even if `found` holds it twice.
        if (!copyKept && !(written && archive.path == *written))
            plan.stale.push_back(archive.path);
        else
            plan.otherCatalogs.push_back(archive.path);
    }
    return plan;
}

} // namespace CatalogFiles

} // namespace Chemistry

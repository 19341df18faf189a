/*
 * Keeps one registry for the process, guarded by a mutex, that gives each catalog state its folder
 * under a common root and holds the reference database. States enter it as they are constructed,
 * so the root may be set before or after them. Beside it stand file helpers that check
 * identifiers, list and sort names, and plan which archive stands for each catalog name; the plan
 * only sorts paths into groups and touches no file.
 */
#include "Chemistry/catalogs/TypeCatalog.hpp"

#include <algorithm>
#include <mutex>

#include "Support/core/streams/FileReplacement.hpp"
#include "Support/formatting/Collation.hpp"

namespace Chemistry {

namespace fs = std::filesystem;

namespace {

struct Registry {
    std::mutex mutex;
    // Not owned: each state listed must still be alive whenever `setCatalogDirectories` walks the
    // list.
    std::vector<CatalogState*> states;
    std::optional<CatalogPath> root;
    std::shared_ptr<Support::ReferenceDatabase> database;
};
Registry& registry() {
    // Built on first use, so a state constructed during static initialisation finds it ready.
    static Registry shared;
    return shared;
}

} // namespace

CatalogState::CatalogState(std::string typeName) : typeName_(std::move(typeName)) {
    auto& r = registry();
    // Reading the root and joining the list happen under one lock, so a state either sees the
    // current root here or is already listed when the next one is set.
    std::lock_guard lock(r.mutex);
    if (r.root) directory.write(*r.root / typeName_);
    r.states.push_back(this);
}

void setCatalogDirectories(const std::optional<CatalogPath>& root) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.root = root;
    for (auto* state : r.states) {
        state->directory.write(root ? std::optional<CatalogPath>(*root / state->typeName()) : std::nullopt);
        // The cached names describe archives under the previous root, so they are emptied together
        // with the change of folder.
        state->archivesByName.write({});
        state->uuidsByName.write({});
        state->archivesByNameIDL.write({});
    }
}

void attachReferenceDatabase(std::shared_ptr<Support::ReferenceDatabase> database) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.database = std::move(database);
}

std::shared_ptr<Support::ReferenceDatabase> referenceDatabase() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Returns a shared owner, so the caller's database stays alive even if another is attached
    // meanwhile.
    return r.database;
}

void CatalogProperties::copyCatalogProperties(const CatalogProperties& other) {
    if (this == &other) return;
    setName(other.name());
    setNameIDL(other.nameIDL());
    setIdentifier(other.identifier());
    setUUID(other.uuid());
    setVersion(other.version());
    setRevision(other.revision());
    setLastSaved(other.lastSaved());
    setLastRevisedBy(other.lastRevisedBy());
    setPrivateAccess(other.privateAccess());
    setIsDefault(other.isDefault());
    setCreatedOn(other.createdOn());
}

namespace CatalogFiles {

const std::shared_ptr<spdlog::logger>& catalogLog() {
    static const auto logger = Support::logger("Chemistry");
    return logger;
}

bool isUsableIdentifier(std::string_view identifier) {
    // Accepts what can be a single path component: "a.b" passes, while "..", "a/b" and a text with
    // a null character do not.
    return !identifier.empty() && identifier != "." && identifier != ".." &&
           identifier.find('/') == std::string_view::npos && identifier.find('\0') == std::string_view::npos;
}

std::string newIdentifier() { return Support::UUID().uuidString(); }

void writeReplacing(const CatalogPath& path, const std::vector<uint8_t>& bytes) { Support::replaceFile(path, bytes); }

std::vector<std::string> entryNames(const CatalogPath& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms do not throw: a folder that cannot be opened gives an empty list, and
    // an error midway ends the loop with the names found so far.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && !Support::isHiddenOrTemporaryFileName(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
bool collatedLess(const std::string& a, const std::string& b) { return Support::localizedCaseInsensitiveLess(a, b); }
} // namespace

// Stable, so names that collate as equal keep the order they came in.
void sortByName(std::vector<std::string>& names) { std::stable_sort(names.begin(), names.end(), collatedLess); }

void sortByName(std::vector<CatalogEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CatalogEntry& a, const CatalogEntry& b) { return collatedLess(a.first, b.first); });
}

SweepPlan planSweep(const std::vector<ArchiveFound>& found, const std::optional<CatalogPath>& written) {
    // The archive kept for each name, by the rule of dates and identifiers.
    std::map<std::string, const ArchiveFound*> kept;
    for (const auto& archive : found) {
        auto [slot, inserted] = kept.emplace(archive.name, &archive);
        if (inserted) continue;
        const ArchiveFound* registered = slot->second;
        // The archive just written holds its name against every later find, whatever the dates
        // say.
        if (written && registered->path == *written) continue;
        // An archive with an identifier beats one without; between two with identifiers the later
        // date wins. The comparison is strict, so with dates 3, 5 and 5 the second is kept.
        const bool replaces = (written && archive.path == *written) ||
                              (archive.hasIdentifier &&
                               (!registered->hasIdentifier || registered->lastSaved < archive.lastSaved));
        if (replaces) slot->second = &archive;
    }
    SweepPlan plan;
    for (const auto& [name, archive] : kept) {
        plan.archivesByName.emplace(name, archive->path);
        plan.uuidsByName.emplace(name, archive->uuid);
    }
    for (const auto& archive : found) {
        const ArchiveFound* winner = kept.at(archive.name);
        if (winner == &archive) continue;
        // A loser with the winner's UUID is another copy of the same catalog and counts as stale;
        // one with a different UUID is a separate catalog that merely shares the name, so it is
        // listed apart.
        if (archive.uuid == winner->uuid && !(written && archive.path == *written))
            plan.stale.push_back(archive.path);
        else
            plan.otherCatalogs.push_back(archive.path);
    }
    return plan;
}

} // namespace CatalogFiles

} // namespace Chemistry

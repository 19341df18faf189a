/*
 * Holds one registry, guarded by one mutex, of the constructed catalog states, the current root
 * and the reference database. A state built before the root is set gets its directory from
 * setCatalogDirectories, and a later one takes it in its constructor, so either order works.
 */
#include "Chemistry/catalogs/CatalogState.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

#include <mutex>
#include <vector>

namespace Chemistry {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<CatalogState*> states;
    std::optional<CatalogPath> root;
    std::shared_ptr<Support::ReferenceDatabase> database;
};
Registry& registry() {
    static Registry shared;
    return shared;
}

} // namespace

CatalogState::CatalogState(std::string typeName) : typeName_(std::move(typeName)) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.root) directory.write(*r.root / typeName_);
    // The registry keeps a bare pointer and has no removal, so a state must outlive the last
    // setCatalogDirectories call.
    r.states.push_back(this);
}

void setCatalogDirectories(const std::optional<CatalogPath>& root) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.root = root;
    for (auto* state : r.states) {
        state->directory.write(root ? std::optional<CatalogPath>(*root / state->typeName()) : std::nullopt);
        // The indexes describe archives under the previous root, so they are emptied together with
        // the change.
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
    return r.database;
}

} // namespace Chemistry

/*
 * Keeps settings in a map behind one mutex, which each method holds for its whole body.
 */
#include "app/settings/MemorySettingsStore.hpp"

namespace Corvale {

// Hands out a copy, so the caller's value does not depend on the map once the lock is released.
std::optional<Support::CodingValue> MemorySettingsStore::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void MemorySettingsStore::setValue(std::string_view key, Support::CodingValue value) {
    std::lock_guard lock(mutex_);
    // The map's transparent comparison looks up the view directly; a std::string is built only for
    // a new key.
    auto found = values_.find(key);
    if (found == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        found->second = std::move(value);
}

void MemorySettingsStore::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

size_t MemorySettingsStore::count() const {
    std::lock_guard lock(mutex_);
    return values_.size();
}

} // namespace Corvale

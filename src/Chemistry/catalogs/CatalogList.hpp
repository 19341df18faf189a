#pragma once
// Finding a shared catalog by its UUID in a list of catalogs (the documents'
// lists of line-type libraries, templates and targets): the first one with
// that UUID, and replacing it in place (never appending). No UUID finds nothing.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace Chemistry {

// The first catalog of the list with that identifier.
template <typename Kind>
std::shared_ptr<Kind> catalogWithUUID(const std::vector<std::shared_ptr<Kind>>& catalogs,
                                      const std::optional<Support::UUID>& uuid) {
    if (!uuid) return nullptr;
    for (const auto& catalog : catalogs)
        if (catalog && catalog->uuid() == *uuid) return catalog;
    return nullptr;
}

// Replaces the first catalog with that identifier; never appends.
template <typename Kind>
void replaceCatalog(std::vector<std::shared_ptr<Kind>>& catalogs, const std::optional<Support::UUID>& uuid,
                    std::shared_ptr<Kind> value) {
    if (!uuid || !value) return;
    for (auto& catalog : catalogs) {
        if (catalog && catalog->uuid() == *uuid) {
            catalog = std::move(value);
            return;
        }
    }
}

} // namespace Chemistry

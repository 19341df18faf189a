#pragma once
// Where the creation of an empty document stands: `created` (a new document
// was asked for), `loaded` (its project was loaded), `appeared` (its window
// appeared), the last two with the project's identifier; `none` when no
// creation runs or it failed.

#include <optional>
#include <string>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct LoadingAction {
    enum class Case { loaded, appeared, none, created };
    Case action = Case::none;
    std::optional<Support::UUID> projectID; // loaded, appeared

    static LoadingAction loaded(const Support::UUID& id) { return {Case::loaded, id}; }
    static LoadingAction appeared(const Support::UUID& id) { return {Case::appeared, id}; }
    static LoadingAction none() { return {Case::none, std::nullopt}; }
    static LoadingAction created() { return {Case::created, std::nullopt}; }

    friend bool operator==(const LoadingAction&, const LoadingAction&) = default;
};

} // namespace Corvale

#pragma once
// The chemistry library's error for what is not a catalog failure: a shipped
// property list that cannot be found or read (the periodic table, the default
// line library). Formula readers never throw; they log and give no result.

#include <string>

#include "Support/core/errors/Error.hpp"

namespace Chemistry {

class ChemistryError : public Support::Error {
public:
    enum class Case { missingResource, unreadableResource };

    // "Could not locate the elements plist!" and the like.
    static ChemistryError missingResource(const std::string& message) {
        return ChemistryError(Case::missingResource, "missingResource", message);
    }
    // The resource exists but is no property list of the expected layout.
    static ChemistryError unreadableResource(const std::string& message) {
        return ChemistryError(Case::unreadableResource, "unreadableResource", message);
    }

    Case errorCase() const noexcept { return case_; }

private:
    ChemistryError(Case c, const char* name, const std::string& message) : Support::Error(name, message), case_(c) {}
    Case case_;
};

} // namespace Chemistry

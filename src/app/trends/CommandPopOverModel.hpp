#pragma once
// The content of the command pop-over of the trend window: the executed
// command's name, its alias (preferred as title), its date and description.

#include <optional>
#include <string>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct CommandPopOverModel {
    Support::UUID id;
    std::string name;
    std::optional<std::string> alias;
    std::optional<Support::Date> date;
    std::optional<std::string> description;

    // The alias when there is a non-empty one, else the name.
    const std::string& title() const { return alias && !alias->empty() ? *alias : name; }
};

} // namespace Corvale

#pragma once
// The set-up dialogs of a document window that the open-dialog intent
// presents: the project set-up and the data filter. Their texts live under
// "DialogIntent.…" keys.

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class DialogType { project, filter };

template <> struct IntentCases<DialogType> {
    static constexpr std::string_view typeName = "Dialog Type";
    static constexpr std::array<IntentCase<DialogType>, 2> rows{{
        {DialogType::project, "project", "Project Dialog", "DialogIntent.project.label", "Project...",
         "DialogIntent.project.help", "Presents the Project setup dialog."},
        {DialogType::filter, "filter", "Data Filter Dialog", "DialogIntent.filter.label", "Data Filter...",
         "DialogIntent.filter.help", "Presents the Data Filter setup dialog."},
    }};
};

} // namespace Corvale

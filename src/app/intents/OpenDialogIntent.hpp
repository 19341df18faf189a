#pragma once
// "Open Dialog": the window of the named project presents its project set-up
// or data filter dialog.

#include <memory>
#include <optional>

#include "app/intents/DialogType.hpp"
#include "app/intents/ProjectEntity.hpp"

namespace Corvale {

struct OpenDialogIntent {
    static constexpr std::string_view title = "Open Dialog";

    std::optional<DialogType> type;
    std::optional<ProjectEntity> project;

    static OpenDialogIntent make(DialogType type, const std::shared_ptr<Project>& project) {
        return {type, ProjectEntity::make(project)};
    }
};

} // namespace Corvale

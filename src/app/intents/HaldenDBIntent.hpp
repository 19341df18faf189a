#pragma once
// "Halden DB Access": the window of the named project presents its upload
// sheet for `uploadToHaldenDB`; the other actions are taken without effect.

#include <memory>
#include <optional>

#include "app/intents/HaldenDBAction.hpp"
#include "app/intents/ProjectEntity.hpp"

namespace Corvale {

struct HaldenDBIntent {
    static constexpr std::string_view title = "Halden DB Access";

    std::optional<HaldenDBAction> dbAction;
    std::optional<ProjectEntity> project;

    static HaldenDBIntent make(HaldenDBAction action, const std::shared_ptr<Project>& project) {
        return {action, ProjectEntity::make(project)};
    }
};

} // namespace Corvale

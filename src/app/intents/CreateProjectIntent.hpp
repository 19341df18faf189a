#pragma once
// "Create Project from Data": the window of the named project asks for data
// from the source. `file` is never filled nor read.

#include <filesystem>
#include <memory>
#include <optional>

#include "app/intents/NewProjectSource.hpp"
#include "app/intents/ProjectEntity.hpp"
#include "app/intents/URLEntity.hpp"

namespace Corvale {

struct CreateProjectIntent {
    static constexpr std::string_view title = "Create Project from Data";

    std::optional<NewProjectSource> source;
    std::optional<URLEntity> file;
    std::optional<ProjectEntity> project;

    static CreateProjectIntent make(NewProjectSource source, const std::optional<std::filesystem::path>& url,
                                    const std::shared_ptr<Project>& project) {
        return {source, URLEntity::make(url), ProjectEntity::make(project)};
    }
};

} // namespace Corvale

#pragma once
// "Import Data": the window of the named project presents its catalog
// import; packet data is taken without effect.

#include <filesystem>
#include <memory>
#include <optional>

#include "app/intents/ImportDataSource.hpp"
#include "app/intents/ProjectEntity.hpp"
#include "app/intents/URLEntity.hpp"

namespace Corvale {

struct ImportDataIntent {
    static constexpr std::string_view title = "Import Data";

    std::optional<ImportDataSource> source;
    std::optional<URLEntity> file;
    std::optional<ProjectEntity> project;

    static ImportDataIntent make(ImportDataSource source, const std::optional<std::filesystem::path>& url,
                                 const std::shared_ptr<Project>& project) {
        return {source, URLEntity::make(url), ProjectEntity::make(project)};
    }
};

} // namespace Corvale

#pragma once
// "Open Data Viewer": the window of the named project opens the viewer for
// `locator`, which only make() sets (an intent made elsewhere has none).

#include <memory>
#include <optional>

#include "app/intents/DataViewer.hpp"
#include "app/intents/ProjectEntity.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

struct OpenDataViewerIntent {
    static constexpr std::string_view title = "Open Data Viewer";

    std::optional<DataViewer> dataViewer;
    std::optional<ProjectEntity> project;
    std::optional<AnyWindowLocator> locator;

    static OpenDataViewerIntent make(DataViewer viewer, const std::shared_ptr<Project>& project) {
        std::optional<Support::UUID> id;
        if (project) id = project->id.read();
        OpenDataViewerIntent intent;
        intent.locator = DataViewers::locator(viewer, id);
        intent.dataViewer = viewer;
        intent.project = ProjectEntity::make(project);
        return intent;
    }
};

} // namespace Corvale

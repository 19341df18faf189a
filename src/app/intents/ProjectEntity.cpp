/*
 * Copies a project's identifier and name into an entity, so that a later rename leaves entities
 * already made unchanged.
 */
#include "app/intents/ProjectEntity.hpp"

#include "app/project/Project.hpp"

namespace Corvale {

std::optional<ProjectEntity> ProjectEntity::make(const Project* project) {
    if (!project) return std::nullopt;
    return ProjectEntity{project->id.read(), project->projectName.read()};
}

std::string ProjectEntity::description() const { return project + " (" + id.uuidString() + ")"; }

} // namespace Corvale

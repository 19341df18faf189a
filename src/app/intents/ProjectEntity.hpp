#pragma once
// An open project as an intent parameter: its identifier and its name, read
// through the project's boxes when the entity is made. It names the document
// window that acts on an intent; ProjectQuery offers no project, so an
// intent performed from outside the application names none and no window
// acts on it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

class Project;

struct ProjectEntity {
    static constexpr std::string_view typeDisplayName = "Project";

    Support::UUID id;
    std::string project;

    // None without a project.
    static std::optional<ProjectEntity> make(const Project* project);
    static std::optional<ProjectEntity> make(const std::shared_ptr<Project>& project) { return make(project.get()); }
    // "<name> (<UUID>)".
    std::string description() const;
    const std::string& title() const { return project; }
};

// Whether an entity names the project of this identifier: false without an entity.
inline bool designates(const std::optional<ProjectEntity>& entity, const Support::UUID& projectID) {
    return entity && entity->id == projectID;
}

// The entity query of ProjectEntity: it offers nothing.
struct ProjectQuery {
    static std::vector<ProjectEntity> entities(const std::vector<Support::UUID>&) { return {}; }
    static std::vector<ProjectEntity> suggestedEntities() { return {}; }
    static std::optional<ProjectEntity> defaultResult() { return std::nullopt; }
};

} // namespace Corvale

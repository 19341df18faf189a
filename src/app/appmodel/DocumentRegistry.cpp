/*
 * Keeps the open documents in registration order and answers lookups by document or project
 * identifier with linear scans. Registering a document also makes it current, while removal leaves
 * the current pointer alone. The projects it collects can be handed to the static forward, which
 * works on the list it is given and touches no registry state.
 */
#include "app/appmodel/DocumentRegistry.hpp"

#include <algorithm>

#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

bool DocumentRegistry::add(const DocumentPointer& document) {
    // A null document is refused too, and is tested first because the duplicate check needs its
    // identifier. Since no null gets in, the scans below dereference entries unchecked.
    if (!document || contains(document->id())) return false;
    documents_.push_back(document);
    current_ = document;
    return true;
}

bool DocumentRegistry::remove(const CorvaleDocument& document) {
    // Matches by identifier, not by object address; the erased count tells whether anything was
    // registered.
    return std::erase_if(documents_, [&](const DocumentPointer& d) { return d->id() == document.id(); }) > 0;
}

bool DocumentRegistry::contains(const Support::UUID& documentID) const {
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const DocumentPointer& d) { return d->id() == documentID; });
}

DocumentRegistry::DocumentPointer DocumentRegistry::documentForProject(const Support::UUID& projectID) const {
    for (const auto& document : documents_)
        if (document->project()->id.read() == projectID) return document;
    return nullptr;
}

std::vector<std::shared_ptr<Project>> DocumentRegistry::projects() const {
    std::vector<std::shared_ptr<Project>> projects;
    for (const auto& document : documents_)
        projects.push_back(document->project());
    return projects;
}

std::vector<CorvaleAlert> DocumentRegistry::forward(const ReferenceStatus& status,
                                                    const std::vector<std::shared_ptr<Project>>& projects) {
    std::vector<CorvaleAlert> alerts;
    for (const auto& project : projects) {
        // The try sits inside the loop so that one project's failure does not end the round.
        try {
            project->referenceStatusChanged(status);
        } catch (...) {
            // The current exception must be taken here, while the handler is still active, to
            // travel with the alert.
            alerts.push_back(CorvaleAlert::make("Failed to upate project " + project->projectName.read() + "!",
                                                std::current_exception()));
        }
    }
    return alerts;
}

} // namespace Corvale

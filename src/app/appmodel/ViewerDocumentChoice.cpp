/*
 * Picks the document a viewer window shows by trying the project the locator names, then the
 * current document, then nothing. A candidate counts only if it is among the open documents and
 * its project has a time set-up, and the result carries document, project and set-up together. A
 * separate function picks the spectrometer for the Instruments window.
 */
#include "app/appmodel/ViewerDocumentChoice.hpp"

#include <algorithm>

#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

namespace {

// Gives null both for a project without an entry and for an entry holding null, so callers test
// only the pointer.
std::shared_ptr<TimeSetup> timeSetupOf(const Project& project, const ViewerDocumentChoice::TimeSetups& timeSetups) {
    const auto found = timeSetups.find(project.id.read());
    return found == timeSetups.end() ? nullptr : found->second;
}

} // namespace

ViewerDocumentChoice ViewerDocumentChoice::choose(const std::optional<Support::UUID>& projectID,
                                                  const std::vector<DocumentPointer>& documents,
                                                  const TimeSetups& timeSetups, const DocumentPointer& current) {
    if (projectID) {
        const auto located = std::find_if(documents.begin(), documents.end(), [&](const DocumentPointer& document) {
            return document && document->project()->id.read() == *projectID;
        });
        // A located document whose project has no time set-up yet is not an end: control falls
        // through to the current document.
        if (located != documents.end()) {
            auto project = (*located)->project();
            if (auto timeSetup = timeSetupOf(*project, timeSetups))
                return {Form::located, *located, std::move(project), std::move(timeSetup)};
        }
    }
    // A closed document stays current until another becomes current: it
    // is no longer shown.
    const bool currentIsOpen = current && std::find(documents.begin(), documents.end(), current) != documents.end();
    // Openness is judged by object identity, not by identifier. If the current document is the one
    // located above, its set-up is looked up again and is missing again, giving the empty choice.
    if (currentIsOpen) {
        auto project = current->project();
        if (auto timeSetup = timeSetupOf(*project, timeSetups))
            return {Form::current, current, std::move(project), std::move(timeSetup)};
    }
    return {};
}

Support::UUID instrumentsWindowSpectrometer(const std::shared_ptr<CorvaleDocument>& current) {
    if (current)
        if (const auto named = current->project()->spectrometerUUID.read()) return *named;
    return Instruments::BuiltInIdentifier::tavo();
}

} // namespace Corvale

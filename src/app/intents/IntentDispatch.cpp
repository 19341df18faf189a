/*
 * Maps a pending intent to a deferred call on a window's target. handle() lets Actions choose a
 * closure, then checks the intent's project, and only then passes the closure to later. An empty
 * optional from Actions means the intent is refused, whereas the do-nothing action means it is
 * taken and answered with true.
 */
#include "app/intents/IntentDispatch.hpp"

namespace Corvale::IntentDispatch {

namespace {

using Action = std::function<void(IntentTarget&)>;

Action present(PresentedDialog dialog) {
    return [dialog](IntentTarget& target) { target.presentDialog(dialog); };
}
const Action nothing = [](IntentTarget&) {};

// The action of each intent this window may take; none for the others.
struct Actions {
    std::optional<Action> operator()(const ImportDataIntent& intent) const {
        // An unset source compares unequal to the case, so it is taken without effect, just like
        // addPacketData.
        if (intent.source == ImportDataSource::addCatalogData)
            return present(PresentedDialog::presentCatalogImportDialog);
        return nothing;
    }
    std::optional<Action> operator()(const CreateProjectIntent& intent) const {
        if (!intent.source) return nothing;
        switch (*intent.source) {
        case NewProjectSource::ccsdsFile:
            return present(PresentedDialog::presentCCSDSImportDialog);
        case NewProjectSource::ccsdsSocket:
            return present(PresentedDialog::presentCCSDSSocketDialog);
        case NewProjectSource::haldenQuery:
            return present(PresentedDialog::presentHaldenQueryDialog);
        }
        return nothing;
    }
    std::optional<Action> operator()(const HaldenDBIntent& intent) const {
        if (intent.dbAction == HaldenDBAction::uploadToHaldenDB)
            return present(PresentedDialog::presentHaldenUploadDialog);
        return nothing;
    }
    std::optional<Action> operator()(const OpenDialogIntent& intent) const {
        if (!intent.type) return nothing;
        return present(*intent.type == DialogType::project ? PresentedDialog::presentProjectDialog
                                                           : PresentedDialog::presentFilterDialog);
    }
    std::optional<Action> operator()(const OpenDataViewerIntent& intent) const {
        // Copied because the closure may run after the pending intent has been emptied. An intent
        // without a locator is still taken.
        const auto locator = intent.locator;
        return [locator](IntentTarget& target) {
            if (locator) target.requestOpenWindow(*locator);
        };
    }
    std::optional<Action> operator()(const ExportDataIntent&) const { return std::nullopt; }
    std::optional<Action> operator()(const OpenWindowIntent&) const { return std::nullopt; }
};

// The result points into the given intent and is valid only as long as that intent; null means its
// type has no project field.
const std::optional<ProjectEntity>* projectOf(const AppIntent& intent) {
    return std::visit(
        [](const auto& value) -> const std::optional<ProjectEntity>* {
            if constexpr (requires { value.project; })
                return &value.project;
            else
                return nullptr;
        },
        intent);
}

} // namespace

bool handle(const std::optional<HandledIntent>& pending, const Support::UUID& projectID,
            const std::shared_ptr<IntentTarget>& target, const Later& later) {
    if (!pending || !target) return false;
    auto action = std::visit(Actions{}, pending->intent);
    if (!action) return false;
    const auto* project = projectOf(pending->intent);
    // Checked before anything is scheduled, so an intent for another project's window stays
    // pending for that window.
    if (!project || !designates(*project, projectID)) return false;
    // The closure shares ownership of the target, keeping it alive until the action has run, and
    // owns the action, so nothing in it refers back to pending.
    later([target, action = std::move(*action)] { action(*target); });
    return true;
}

} // namespace Corvale::IntentDispatch

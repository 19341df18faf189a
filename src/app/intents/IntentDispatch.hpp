#pragma once
// A document window's intent dispatcher. Given the pending intent and the
// identifier of the window's project, it decides whether this window takes
// the intent: only the import, create-project, Halden, open-dialog and
// data-viewer intents whose project is this window's. When it takes one, it
// hands the action to `later` (the window runs it after the answer, on the
// GUI thread) and answers true; the caller then empties the service.
//
// The actions:
//   ImportDataIntent      addCatalogData: presentCatalogImportDialog; addPacketData: none
//   CreateProjectIntent   ccsdsFile / ccsdsSocket / haldenQuery: the CCSDS import, socket, Halden query dialog
//   HaldenDBIntent        uploadToHaldenDB: presentHaldenUploadDialog; the other actions: none
//   OpenDialogIntent      project / filter: presentProjectDialog / presentFilterDialog
//   OpenDataViewerIntent  its locator, when it has one, to requestOpenWindow

#include <functional>
#include <memory>
#include <optional>

#include "app/intents/AppIntent.hpp"
#include "app/intents/IntentTarget.hpp"

namespace Corvale::IntentDispatch {

using Later = std::function<void(std::function<void()>)>;

// false, doing nothing, for no intent, another window's intent, one without
// a project, and the export and open-window intents.
bool handle(const std::optional<HandledIntent>& pending, const Support::UUID& projectID,
            const std::shared_ptr<IntentTarget>& target, const Later& later);

} // namespace Corvale::IntentDispatch

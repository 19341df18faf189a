/*
 * Applies the outcome of a finished import to a document and maps intents to window actions.
 * Telemetry and query results go through one merge that updates the document's project in place
 * and then runs the window callbacks in a fixed order, while a catalog result changes only the
 * catalogs. Errors and missing projects are dealt with before the document's project is touched.
 */
#include "app/import/DocumentImport.hpp"

#include "Support/core/errors/Logging.hpp"
#include "app/project/CorvaleError.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"AnalyzerViewModel+Import">;


// Window callbacks may be left empty, and calling an empty `std::function` throws, so each
// callback goes through this test.
template <typename F, typename... A> void call(const F& f, A&&... arguments) {
    if (f) f(std::forward<A>(arguments)...);
}

} // namespace

// The time set-up is held by reference and must outlive this object.
DocumentImport::DocumentImport(std::shared_ptr<Project> project, TimeSetup& timeSetup, Window window)
    : project_(std::move(project)), timeSetup_(timeSetup), window_(std::move(window)) {}

std::optional<DocumentImport::Alert> DocumentImport::merge(const std::shared_ptr<Project>& imported,
                                                           bool loadDescriptions) {
    project_->update(*imported, true);
    if (loadDescriptions) call(window_.loadPacketDescriptions, project_);
    timeSetup_.update(project_);
    call(window_.updatePackets);
    call(window_.setTitle, project_->projectName.read());
    std::optional<Alert> alert;
    // A failed kernel load is kept as the alert to return, so the caches and the first packet are
    // still set up for the merged project.
    try {
        call(window_.updateSpice, project_);
    } catch (const std::exception& error) {
        alert = Alert{"Failed to load Spice kernels!", CorvaleError::message(error), false};
        log()->error("Failed to load Spice kernels!: {}", error.what());
    }
    // Comes after the kernel load because housekeeping extraction decides at its start whether to
    // date samples through SPICE or from the clock settings.
    call(window_.setUpCaches, project_);
    call(window_.presentFirstPacket);
    return alert;
}

std::optional<DocumentImport::Alert> DocumentImport::importCompleted(const Result& result) {
    if (const auto* error = std::get_if<std::exception_ptr>(&result))
        return Alert{"Failed to import CCSDS data!", CorvaleError::message(*error), true};
    const auto& imported = std::get<std::shared_ptr<Project>>(result);
    // An import without a project is logged and closes the window; the caller gets no alert for
    // it.
    if (!imported) {
        log()->error("CCSDS file does not contain data!");
        call(window_.closeWindow);
        return std::nullopt;
    }
    return merge(imported, true);
}

std::optional<DocumentImport::Alert> DocumentImport::catalogImportCompleted(const Result& result) {
    if (const auto* error = std::get_if<std::exception_ptr>(&result))
        return Alert{"Failed to import Catalog data!", CorvaleError::message(*error), false};
    const auto& imported = std::get<std::shared_ptr<Project>>(result);
    if (!imported) {
        log()->error("CCSDS file does not contain data!");
        return std::nullopt;
    }
    auto catalogs = imported->catalogs.read();
    // An empty list leaves the document's catalogs as they are and refreshes nothing.
    if (catalogs.empty()) return std::nullopt;
    project_->catalogs.write(std::move(catalogs));
    log()->info("Added catalog data to {}", project_->projectName.read());
    call(window_.updatePackets);
    call(window_.setUpCaches, project_);
    return std::nullopt;
}

std::optional<DocumentImport::Alert> DocumentImport::queryCompleted(const Result& result) {
    if (const auto* error = std::get_if<std::exception_ptr>(&result))
        return Alert{"Failed to import Catalog data!", CorvaleError::message(*error), false};
    const auto& imported = std::get<std::shared_ptr<Project>>(result);
    if (!imported) {
        log()->error("Query did not return data!");
        call(window_.closeWindow);
        return std::nullopt;
    }
    // Unlike a telemetry import, a query result is merged without loading packet descriptions.
    return merge(imported, false);
}

std::optional<DocumentImport::IntentAction> DocumentImport::handle(const Intent& intent,
                                                                   const Support::UUID& documentID) {
    return std::visit(
        [&](const auto& i) -> std::optional<IntentAction> {
            using I = std::decay_t<decltype(i)>;
            if (!i.project || *i.project != documentID) return std::nullopt;
            // An action with both fields empty differs from none: an `addPacketData` intent for
            // this document is taken over but asks for nothing, while an intent for another
            // document gives no action.
            IntentAction action;
            if constexpr (std::is_same_v<I, ImportDataIntent>) {
                if (i.source == ImportDataSource::addCatalogData)
                    action.dialog = PresentedDialog::presentCatalogImportDialog;
            } else if constexpr (std::is_same_v<I, CreateProjectIntent>) {
                action.dialog = i.source == NewProjectSource::ccsdsFile     ? PresentedDialog::presentCCSDSImportDialog
                                : i.source == NewProjectSource::ccsdsSocket ? PresentedDialog::presentCCSDSSocketDialog
                                                                            : PresentedDialog::presentHaldenQueryDialog;
            } else if constexpr (std::is_same_v<I, HaldenDBIntent>) {
                if (i.dbAction == HaldenDBAction::uploadToHaldenDB)
                    action.dialog = PresentedDialog::presentHaldenUploadDialog;
            } else if constexpr (std::is_same_v<I, OpenDialogIntent>) {
                action.dialog = i.type == DialogType::project ? PresentedDialog::presentProjectDialog
                                                              : PresentedDialog::presentFilterDialog;
            } else {
                // Only `OpenDataViewerIntent` gets here, and an empty locator asks for no window.
                // A new intent type needs its own branch above unless it has a `locator` that
                // fits.
                action.openWindow = i.locator;
            }
            return action;
        },
        intent);
}

} // namespace Corvale

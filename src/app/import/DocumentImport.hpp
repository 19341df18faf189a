#pragma once
// What a document does when one of its import windows finishes, without the
// windows: the telemetry import, the science-catalog import and the remote
// database query each end with a project, no project, or an error. A project
// is merged into the document's own (keeping the document's identifier) and
// what depends on it is refreshed through the window's callbacks; failures
// come back as the alert to show. Also the table of App Intents a document
// takes over and what each asks of its window. The packet window's view
// model owns one and calls it on its own thread.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

class Project;
class TimeSetup;

class DocumentImport {
  public:
    // A finished import: a project (none when the data held nothing) or the error it failed with.
    using Result = std::variant<std::shared_ptr<Project>, std::exception_ptr>;

    // The alert a failure shows: its title, the error's text, and whether
    // the import window is dismissed with it.
    struct Alert {
        std::string title;
        std::string message;
        bool dismiss = false;
    };

    // The window's parts the import refreshes; every one may be left empty.
    struct Window {
        std::function<void(const std::shared_ptr<Project>&)> loadPacketDescriptions;
        std::function<void()> updatePackets;
        std::function<void(const std::string&)> setTitle;
        // Loads the project's SPICE kernels; throws what the load throws.
        std::function<void(const std::shared_ptr<Project>&)> updateSpice;
        std::function<void(const std::shared_ptr<Project>&)> setUpCaches;
        // Orders the packet rows by packet count, the sort order `receiving`, and shows row 0.
        std::function<void()> presentFirstPacket;
        std::function<void()> closeWindow;
    };

    DocumentImport(std::shared_ptr<Project> project, TimeSetup& timeSetup, Window window);

    // Each gives the alert to show, if any (a failed SPICE load after a
    // merged project is one too, the other steps having run).
    std::optional<Alert> importCompleted(const Result& result);
    std::optional<Alert> catalogImportCompleted(const Result& result);
    std::optional<Alert> queryCompleted(const Result& result);

    // The dialogs an intent may open.
    enum class PresentedDialog {
        presentProjectDialog,
        presentFilterDialog,
        presentCCSDSImportDialog,
        presentCCSDSSocketDialog,
        presentCatalogImportDialog,
        presentHaldenQueryDialog,
        presentHaldenUploadDialog,
    };
    enum class ImportDataSource { addPacketData, addCatalogData };
    enum class NewProjectSource { ccsdsFile, ccsdsSocket, haldenQuery };
    enum class HaldenDBAction { uploadToHaldenDB, other };
    enum class DialogType { project, filter };
    struct ImportDataIntent {
        std::optional<Support::UUID> project;
        ImportDataSource source;
    };
    struct CreateProjectIntent {
        std::optional<Support::UUID> project;
        NewProjectSource source;
    };
    struct HaldenDBIntent {
        std::optional<Support::UUID> project;
        HaldenDBAction dbAction;
    };
    struct OpenDialogIntent {
        std::optional<Support::UUID> project;
        DialogType type;
    };
    struct OpenDataViewerIntent {
        std::optional<Support::UUID> project;
        std::optional<std::string> locator;
    };
    using Intent =
        std::variant<ImportDataIntent, CreateProjectIntent, HaldenDBIntent, OpenDialogIntent, OpenDataViewerIntent>;

    // What a taken-over intent asks: a dialog, a window to open, or nothing.
    struct IntentAction {
        std::optional<PresentedDialog> dialog;
        std::optional<std::string> openWindow;
    };
    // None when the intent names another document or none; the document is
    // the one whose project has `documentID`.
    static std::optional<IntentAction> handle(const Intent& intent, const Support::UUID& documentID);

  private:
    std::optional<Alert> merge(const std::shared_ptr<Project>& imported, bool loadDescriptions);

    std::shared_ptr<Project> project_;
    TimeSetup& timeSetup_;
    Window window_;
};

} // namespace Corvale

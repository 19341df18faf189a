/*
 * Builds the packet window and drives its background work and its dialogs from the signals of the
 * window model. Work is cut into steps with an optional GUI part and an optional worker part, held
 * in chain_ and run one at a time: enqueue() starts the chain when it is idle, and a finished
 * worker posts runNext() back to the GUI thread. chain_ and running_ are touched on the GUI thread
 * alone, which is why they need no lock. Import sheets end in importFinished(), which hands the
 * result to the model and then queues the follow-up steps.
 */
#include "app/ui/packetdata/AnalyzerPacketDataView.hpp"

#include <QFrame>
#include <QMetaObject>
#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/halden/HaldenQueryView.hpp"
#include "app/ui/halden/HaldenUploadView.hpp"
#include "app/ui/import/PacketFileImportView.hpp"
#include "app/ui/packetdata/AnalyzerParametersView.hpp"
#include "app/ui/packetdata/AnalyzerSelectionBarView.hpp"
#include "app/ui/packetdata/PacketContentView.hpp"
#include "app/ui/packetdata/SocketImportView.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"AnalyzerPacketDataView">;

} // namespace

AnalyzerPacketDataView::AnalyzerPacketDataView(AnalyzerViewModel& viewModel, std::shared_ptr<Resources> resources,
                                               std::shared_ptr<TimeSetup> timeSetup, bool isNewDocument,
                                               QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), project_(viewModel.project()), resources_(std::move(resources)),
      timeSetup_(std::move(timeSetup)), isNewDocument_(isNewDocument) {
    setObjectName("AnalyzerPacketDataView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    selectionBar_ = new AnalyzerSelectionBarView(viewModel_, this);
    column->addWidget(selectionBar_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setContentsMargins(10, 0, 10, 0);
    column->addWidget(divider);
    parameters_ = new AnalyzerParametersView(timeSetup_, this);
    column->addWidget(parameters_);
    content_ = new PacketContentView(viewModel_, project_, resources_, this);
    column->addWidget(content_, 1);
    setMinimumHeight(500);

    connect(&viewModel_, &AnalyzerViewModel::selectionChanged, this,
            [this] { parameters_->setItem(viewModel_.selectedPacket()); });
    connect(&viewModel_, &AnalyzerViewModel::packetsChanged, this,
            [this] { parameters_->setItem(viewModel_.selectedPacket()); });
    connect(&viewModel_, &AnalyzerViewModel::presentDialogChanged, this, [this] { presentDialog(); });
    connect(&viewModel_, &AnalyzerViewModel::projectSetUp, this, [this] { initialize(); });
    QPointer<AnalyzerPacketDataView> self(this);
    // The queued call moves the reload to the thread the view lives in, whichever thread sends it,
    // and lets the sender go on at once. The view is looked up again when the call runs, as it may
    // be gone by then.
    reloads_ = project_->reload->sink([self](const std::monostate&) {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->reload(); }, Qt::QueuedConnection);
    });
    if (timeSetup_) timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refreshDates(); });
    // The signals above tell of later changes only, so a packet that is already selected is shown
    // here.
    parameters_->setItem(viewModel_.selectedPacket());
}

// New reloads are cut off and waiting steps dropped before the running step is asked to stop. The
// join then waits until that step returns, however long it takes to heed the request. Joining
// here, in the destructor's body, keeps the view's members in place while the worker ends.
AnalyzerPacketDataView::~AnalyzerPacketDataView() {
    reloads_.cancel();
    chain_.clear();
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

PacketFileImportView* AnalyzerPacketDataView::fileImportSheet() const { return fileImport_; }

SocketImportView* AnalyzerPacketDataView::socketImportSheet() const { return socketImport_; }

HaldenQueryView* AnalyzerPacketDataView::haldenQuerySheet() const { return haldenQuery_; }

HaldenUploadView* AnalyzerPacketDataView::haldenUploadSheet() const { return haldenUpload_; }

void AnalyzerPacketDataView::initialize() {
    // A new document has nothing to set up until an import or a reload brings it.
    if (isNewDocument_ || initialized_) return;
    // Set before the steps are queued, so a second projectSetUp does not queue the start-up work
    // again.
    initialized_ = true;
    log()->debug("Initialize AnalyzerPacketDataView...");
    // The worker parts capture the shared pointers and not the view, so project and resources stay
    // alive for as long as the step does.
    enqueue({Step::Kind::descriptions, {}, [project = project_, resources = resources_](std::stop_token stop) {
                 resources->loadPacketDescriptions(project, stop);
             }});
    enqueue({Step::Kind::caches, {}, [project = project_, resources = resources_](std::stop_token stop) {
                 resources->setUpCaches(project, stop);
             }});
    enqueue({Step::Kind::log, [] { log()->debug("...Finished AnalyzerPacketDataView Initialization"); }, {}});
}

// Reload, cache and log steps that still wait are dropped, and waiting descriptions stay ahead of
// the reload. With descriptions, caches and log waiting, the chain becomes descriptions, reload,
// log. The step that is running has already left the chain and is not affected.
void AnalyzerPacketDataView::reload() {
    // A reload, or a cache set-up, still waiting is done by this one.
    std::erase_if(chain_, [](const Step& step) { return step.kind != Step::Kind::descriptions; });
    // The rows are updated on the GUI thread first; the caches follow on the worker within the
    // same step, so no other step can come between them.
    enqueue({Step::Kind::reload,
             [this] {
                 log()->debug("Reloading Project...");
                 viewModel_.updatePackets(*timeSetup_);
             },
             [project = project_, resources = resources_](std::stop_token stop) {
                 resources->setUpCaches(project, stop);
             }});
    enqueue({Step::Kind::log, [] { log()->debug("...Finished Reloading Project"); }, {}});
}

void AnalyzerPacketDataView::refreshDates() { parameters_->setItem(viewModel_.selectedPacket()); }

// On an idle chain the step's GUI part runs before this returns. Otherwise the step waits for the
// runNext() that the running one leads to.
void AnalyzerPacketDataView::enqueue(Step step) {
    chain_.push_back(std::move(step));
    if (!running_) runNext();
}

void AnalyzerPacketDataView::runNext() {
    if (chain_.empty()) {
        // Cleared before the signal, so isIdle() already holds for whoever receives chainIdle.
        running_ = false;
        emit chainIdle();
        return;
    }
    running_ = true;
    // The step leaves the chain before it runs, so its GUI part may change chain_, and a step it
    // enqueues is appended because running_ is set.
    auto step = std::move(chain_.front());
    chain_.pop_front();
    if (step.onGUI) step.onGUI();
    // A step without a worker part is over now, so the next one follows directly and not through
    // the event loop.
    if (!step.onWorker) {
        runNext();
        return;
    }
    // The previous worker's last act was to post a runNext(), so this waits just for its thread to
    // end.
    if (worker_.joinable()) worker_.join();
    QPointer<AnalyzerPacketDataView> self(this);
    worker_ = std::jthread([self, work = std::move(step.onWorker)](std::stop_token stop) {
        work(stop);
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->runNext(); }, Qt::QueuedConnection);
    });
}

void AnalyzerPacketDataView::presentDialog() {
    const auto dialog = viewModel_.presentDialog();
    if (!dialog) return;
    auto& preferences = PreferenceManager::shared();
    switch (*dialog) {
    case PresentedDialog::presentCCSDSImportDialog:
    case PresentedDialog::presentCatalogImportDialog: {
        // The pointer turns null once the sheet is deleted, so a repeated request while the sheet
        // exists opens no second one.
        if (fileImport_) return;
        // Kept by value in the completion, since the model's request may have changed by the time
        // the import ends.
        const bool catalog = *dialog == PresentedDialog::presentCatalogImportDialog;
        fileImport_ = new PacketFileImportView(
            preferences, [this, catalog](const PacketFileImportOutcome& outcome) { importFinished(outcome, catalog); },
            this);
        // Dismissal merely deletes this sheet; the model's request is withdrawn in
        // importFinished(). The query and upload sheets withdraw it on dismissal themselves.
        connect(fileImport_, &PacketFileImportView::dismissed, fileImport_, &QObject::deleteLater);
        fileImport_->present();
        break;
    }
    case PresentedDialog::presentCCSDSSocketDialog: {
        if (socketImport_) return;
        socketImport_ = new SocketImportView(
            preferences, [this](const PacketFileImportOutcome& outcome) { importFinished(outcome, false); }, this);
        connect(socketImport_, &SocketImportView::dismissed, socketImport_, &QObject::deleteLater);
        socketImport_->present();
        break;
    }
    case PresentedDialog::presentHaldenQueryDialog: {
        if (haldenQuery_) return;
        haldenQuery_ = new HaldenQueryView(
            preferences, AppHalden::shared(),
            [this](const DocumentImport::Result& result) {
                const auto* project = std::get_if<std::shared_ptr<Project>>(&result);
                importFinished({project ? *project : nullptr, nullptr}, false, true);
            },
            this);
        // The signal comes from the sheet itself, so its deletion is put off until control is back
        // in the event loop.
        connect(haldenQuery_, &HaldenQueryView::dismissed, this, [this] {
            viewModel_.setPresentDialog(std::nullopt);
            haldenQuery_->deleteLater();
        });
        haldenQuery_->show();
        break;
    }
    case PresentedDialog::presentHaldenUploadDialog: {
        if (haldenUpload_) return;
        // The upload reads from the document's project and brings nothing back, so it has no
        // completion and queues no steps.
        haldenUpload_ = new HaldenUploadView(project_, preferences, AppHalden::shared(), this);
        connect(haldenUpload_, &HaldenUploadView::dismissed, this, [this] {
            viewModel_.setPresentDialog(std::nullopt);
            haldenUpload_->deleteLater();
        });
        haldenUpload_->show();
        break;
    }
    default:
        // The project dialog has its own presenter; the filter dialog is
        // not this window's.
        break;
    }
}

void AnalyzerPacketDataView::importFinished(const PacketFileImportOutcome& outcome, bool catalog, bool query) {
    // Withdrawn before the result is handed on, so a dialog requested during the completion would
    // not be cleared again.
    viewModel_.setPresentDialog(std::nullopt);
    // An error takes precedence: a project delivered along with one is not passed on.
    DocumentImport::Result result = outcome.error ? DocumentImport::Result(outcome.error)
                                                  : DocumentImport::Result(outcome.project);
    // `query` is looked at before `catalog`, so it decides when both are set.
    if (query) {
        viewModel_.queryCompleted(result);
    } else if (catalog) {
        viewModel_.catalogImportCompleted(result);
    } else {
        log()->debug("Setting up AnalyzerPacketDataView for imported data...");
        viewModel_.importCompleted(result);
        log()->debug("... finished setting up AnalyzerPacketDataView for imported data");
    }
    // Without a merged project the descriptions and caches are still right, so nothing is queued.
    if (!outcome.project || outcome.error) return;
    // The merged project's descriptions (a telemetry import's instrument may be new) and caches.
    std::erase_if(chain_, [](const Step& step) { return step.kind == Step::Kind::caches; });
    // A catalog import skips the descriptions. With caches and log waiting, a telemetry import
    // leaves log, descriptions, caches: the older cache set-up is dropped because it would run
    // before the new descriptions are loaded. A waiting reload is kept, as it also updates the
    // rows.
    if (!catalog)
        enqueue({Step::Kind::descriptions, {}, [project = project_, resources = resources_](std::stop_token stop) {
                     resources->loadPacketDescriptions(project, stop);
                 }});
    enqueue({Step::Kind::caches, {}, [project = project_, resources = resources_](std::stop_token stop) {
                 resources->setUpCaches(project, stop);
             }});
}

} // namespace Corvale

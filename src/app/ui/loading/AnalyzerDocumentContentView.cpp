/*
 * Drives a document window's content from the first show to the close. The first show queues
 * start, which loads the document or applies a project decoded earlier; the loading model's states
 * then reach apply, which picks the page. Success builds the view model and the navigation view
 * once, and setUp hands the project to the document model. When that finishes, the packets are
 * updated and publish enters the shared resources and time set-up in the application model, where
 * disappear later removes them. Alerts are opened without blocking, so their follow-up steps run
 * from signals.
 */
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"

#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/intents/DocumentIntentTarget.hpp"
#include "app/ui/loading/CorvaleLoadingView.hpp"
#include "app/ui/loading/CorvaleWelcomeView.hpp"
#include "app/ui/loading/FailureView.hpp"
#include "app/ui/project/ProjectDialogPresenter.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"AnalyzerDocumentContentView">;

} // namespace

AnalyzerDocumentContentView::AnalyzerDocumentContentView(std::shared_ptr<CorvaleDocument> document,
                                                         CorvaleAppModel& appModel, QWidget* parent)
    : QStackedWidget(parent), document_(std::move(document)), appModel_(appModel),
      resources_(std::make_shared<Resources>()), timeSetup_(std::make_shared<TimeSetup>(document_->project())) {
    setObjectName("AnalyzerDocumentContentView");
    documentModel_ = new AnalyzerDocumentModel(document_, PreferenceManager::shared(), this);
    // The loading model hands its work back as queued calls on this view. They run on the GUI
    // thread, and those still pending when the view is destroyed are discarded.
    loading_ = std::make_shared<CorvaleLoadingModel>(
        [this](std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); });
    watch_ = loading_->stateChanged.sink([this](const CorvaleLoadingModel::LoadingState& state) { apply(state); });
    // Resources may raise their alerts on a loading thread. Each failure
    // gets its own alert, one after another: two failures in a row toggle
    // `presentAlert` back to false, and neither may go unseen.
    resourceAlerts_ = resources_->alerts->sink([this](const CorvaleAlert& raised) {
        QMetaObject::invokeMethod(
            this,
            [this, raised] {
                waitingResourcesAlerts_.push_back(raised);
                presentResourcesAlert();
            },
            Qt::QueuedConnection);
    });

    // The pages must be inserted in the order of Page, since page() casts the stack index straight
    // back to the enumeration: failure is 2 and has to be the third widget.
    insertWidget(int(Page::welcome), new CorvaleWelcomeView(this));
    insertWidget(int(Page::loading), new CorvaleLoadingView(this));
    failureView_ = new FailureView(this);
    insertWidget(int(Page::failure), failureView_);
    // The navigation view takes this place once the project is loaded.
    insertWidget(int(Page::loaded), new QWidget(this));
    setCurrentIndex(int(Page::welcome));
    connect(failureView_, &FailureView::retryRequested, this, [this] { retry(); });
    connect(failureView_, &FailureView::cancelRequested, this, &AnalyzerDocumentContentView::closeRequested);

    // The hooks capture this view and pass on its own document, ignoring the one the loading model
    // gives them.
    loadingHooks_.addDocument = [this](const CorvaleLoadingModel::Document&) { appModel_.addDocument(document_); };
    loadingHooks_.registerNewDocument = [this](const CorvaleLoadingModel::Document&) {
        appModel_.registerNewDocument(document_);
    };
    loadingHooks_.loadedEmptyDocument = [this](const Support::UUID& id) {
        appModel_.setPendingEmptyDocumentLoading(LoadingAction::loaded(id));
    };
}

AnalyzerDocumentContentView::SetUp AnalyzerDocumentContentView::standardSetUp() {
    return AnalyzerDocumentModel::standardSetUp();
}

AnalyzerDocumentContentView::~AnalyzerDocumentContentView() {
    // The views go before the models they show; the document model waits for
    // its set-up worker, whose result is then dropped.
    delete navigation_;
    delete viewModel_;
    delete documentModel_;
    // Covers a view destroyed without an earlier disappear; after one, this call finds nothing
    // published and returns. The document model is gone by now, so no set-up result can publish
    // again.
    disappear();
    // Cancelled before the join below, so that no further state reaches apply while the view is
    // being taken down.
    watch_.cancel();
    resourceAlerts_.cancel();
    // What the worker found is dropped with this view's queued calls.
    loading_->join();
}

AnalyzerDocumentContentView::Page AnalyzerDocumentContentView::page() const { return Page(currentIndex()); }

QString AnalyzerDocumentContentView::shownText() const {
    if (page() == Page::failure) return "Unable to load project\n" + QString::fromStdString(failureDescription_);
    // The welcome and loading pages give an empty text.
    return page() == Page::loaded ? loadedText_ : QString();
}

void AnalyzerDocumentContentView::showEvent(QShowEvent* event) {
    QStackedWidget::showEvent(event);
    // Show events come again, for instance when a hidden window is shown once more; loading starts
    // on the first one alone.
    if (started_) return;
    started_ = true;
    // After the window's own appearance has registered the document.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

void AnalyzerDocumentContentView::start() {
    // A document that is not new and holds no data has nothing left to decode, so the success
    // state is made by hand and the loading model is not involved.
    if (!document_->isNew() && !document_->data()) {
        // Decoded already, in an earlier content view of this window.
        apply({CorvaleLoadingModel::LoadingState::Case::success, document_->project(), nullptr, {}});
        return;
    }
    loading_->load({document_->isNew(), document_->data(), document_->project()}, loadingHooks_);
}

void AnalyzerDocumentContentView::retry() {
    // Retry can come from the alert, from the failure view or from a caller; it has no effect
    // unless the failure page is showing.
    if (page() != Page::failure) return;
    loading_->load({document_->isNew(), document_->data(), document_->project()}, loadingHooks_);
}

void AnalyzerDocumentContentView::showPage(Page shown) {
    const Page left = page();
    // Keeps pageChanged to real changes: applying the same state twice emits nothing the second
    // time.
    if (left == shown) return;
    setCurrentIndex(int(shown));
    // The loading view's leaving is logged under the same text.
    if (left == Page::welcome || left == Page::loading) log()->debug("CorvaleWelcomeView disappeared");
    emit pageChanged(shown);
}

void AnalyzerDocumentContentView::apply(const CorvaleLoadingModel::LoadingState& state) {
    using Case = CorvaleLoadingModel::LoadingState::Case;
    log()->debug("loadingState changed to {}", state.description());
    switch (state.state) {
    case Case::empty:
        showPage(Page::welcome);
        break;
    case Case::inProgress:
        showPage(Page::loading);
        break;
    case Case::failure:
        // Stored before the page changes, so that a listener of pageChanged already reads the new
        // error from shownText.
        failureDescription_ = state.errorDescription;
        showPage(Page::failure);
        presentFailureAlert(state.errorDescription);
        break;
    case Case::success: {
        if (loaded_) break; // the loaded project stays for the window's life
        // Set before anything is built, so a later success state stops at the test above instead
        // of making a second view model and navigation view.
        loaded_ = state.project;
        // Skipped when the document holds no data, as when start applied the document's own
        // project.
        if (document_->data()) document_->assignExtractedProject(state.project);
        const auto& project = *state.project;
        // The time set-up was constructed with the document's earlier project, so it has to be
        // moved to the loaded one before the views below use it.
        timeSetup_->update(state.project);
        // The store can be null, which is counted as 0 packets.
        const auto store = project.packetData.read();
        loadedText_ = QString("%1\n%2 packets, %3 spectra")
                          .arg(QString::fromStdString(project.projectName.read()))
                          .arg(store ? qulonglong(store->numberOfPackets()) : 0)
                          .arg(qulonglong(project.spectra.read().size()));
        viewModel_ = new AnalyzerViewModel(state.project, PreferenceManager::shared(), timeSetup_, this);
        // No pointer is kept: the presenter belongs to this view as its Qt parent.
        new ProjectDialogPresenter(*viewModel_, timeSetup_, this);
        connect(viewModel_, &AnalyzerViewModel::alertChanged, this, [this] { presentPacketWindowAlert(); });
        connect(viewModel_, &AnalyzerViewModel::requestOpenWindow, this, [](const AnyWindowLocator& locator) {
            if (!WindowRegistry::shared().openViewer(locator)) log()->warn("No viewer window can be opened yet");
        });
        // The dialogs the window's intents ask for are the packet window's to present.
        if (auto* target = window()->findChild<DocumentIntentTarget*>())
            connect(target, &DocumentIntentTarget::dialogRequested, viewModel_,
                    [model = viewModel_](PresentedDialog dialog) { model->setPresentDialog(dialog); });
        // Takes the document model and the view model by reference, which is why both are built
        // first and the destructor deletes this view ahead of them.
        navigation_ = new AnalyzerNavigationView(state.project, *documentModel_, *viewModel_, timeSetup_, appModel_,
                                                 resources_, this);
        auto* placeholder = widget(int(Page::loaded));
        // Removing comes before inserting to keep the index right: with the placeholder gone three
        // pages remain, and the navigation view lands at 3, the value of Page::loaded.
        // removeWidget does not delete the widget, hence the delete.
        removeWidget(placeholder);
        delete placeholder;
        insertWidget(int(Page::loaded), navigation_);
        showPage(Page::loaded);
        // Started after the page is shown, so the window displays the project while the worker
        // still prepares it.
        setUp(state.project);
        break;
    }
    }
}

void AnalyzerDocumentContentView::setUp(const std::shared_ptr<Project>& project) {
    log()->info("current document: ({}) {}", document_->id().uuidString(), project->projectName.read());
    // Read before the worker starts, so the error is judged by what the document was then, even if
    // it is saved in the meantime.
    const bool isNew = document_->isNew();
    documentModel_->loadView(project, PreferenceManager::shared().spiceMetaKernels(),
                             [this, project, isNew](std::exception_ptr error) {
                                 // The date format may have been normalised.
                                 timeSetup_->update(project);
                                 // A new document's empty project is not set up for viewing: nothing to report.
                                 viewModel_->setUpFinished(isNew ? nullptr : error);
                                 // Follows the time set-up's update because the packets are
                                 // refreshed with it, and runs whether or not the set-up failed.
                                 viewModel_->updatePackets(*timeSetup_);
                                 log()->info("packet window of project {} shows {} packets",
                                             project->id.read().uuidString(), viewModel_->packetCount());
                                 publish(project);
                             });
}

void AnalyzerDocumentContentView::publish(const std::shared_ptr<Project>& project) {
    // A window that closed meanwhile enters nothing.
    if (!disappeared_ && !published_) {
        const auto projectID = project->id.read();
        appModel_.documentDidAppear(projectID);
        appModel_.resources[projectID] = resources_;
        appModel_.timeSetup[projectID] = timeSetup_;
        published_ = true;
        // Sent after both tables are filled, so listeners find the resources and the time set-up
        // together.
        emit appModel_.timeSetupChanged();
    }
    // Sent even when nothing was entered, so whoever waits for the set-up is not left waiting by a
    // closed window.
    emit setUpFinished();
}

void AnalyzerDocumentContentView::disappear() {
    // Set ahead of the early return: a window closed during set-up has nothing to remove yet, but
    // publish must still be kept from entering it afterwards.
    disappeared_ = true;
    if (!published_) return;
    published_ = false;
    // loaded_ is set whenever published_ was true, since publish is reached through the set-up
    // that follows a successful load.
    const auto projectID = loaded_->id.read();
    // Only this window's entries: another window's stay.
    if (auto found = appModel_.resources.find(projectID);
        found != appModel_.resources.end() && found->second == resources_)
        appModel_.resources.erase(found);
    if (auto found = appModel_.timeSetup.find(projectID);
        found != appModel_.timeSetup.end() && found->second == timeSetup_)
        appModel_.timeSetup.erase(found);
    log()->debug("{} content view disappeared", loaded_->projectName.read());
    emit appModel_.timeSetupChanged();
}

void AnalyzerDocumentContentView::presentFailureAlert(const std::string& description) {
    // The alert deletes itself on closing and the QPointer then turns null, so this test does not
    // touch a dead box.
    if (failureAlert_ && failureAlert_->isVisible()) {
        log()->debug("Failure state re-appeared; alert already presented");
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, "Corvale",
                                  "Something went wrong while opening this document. You can try again.",
                                  QMessageBox::NoButton, this);
    alert->setObjectName("failureAlert");
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setInformativeText(QString::fromStdString(description));
    auto* again = alert->addButton("Retry", QMessageBox::AcceptRole);
    // Has no handler: it closes the alert and leaves the failure page, whose own buttons can still
    // retry or close the window.
    alert->addButton("Cancel", QMessageBox::RejectRole);
    alert->setDefaultButton(again);
    connect(again, &QPushButton::clicked, this, [this] { retry(); });
    failureAlert_ = alert;
    log()->error("Loading failed; presenting warning dialog");
    alert->open();
}

void AnalyzerDocumentContentView::presentPacketWindowAlert() {
    // Runs on each alertChanged, including changes that leave no alert, and keeps to one box at a
    // time.
    if (!viewModel_ || !viewModel_->alert() || (packetWindowAlert_ && packetWindowAlert_->isVisible())) return;
    if (!viewModel_->presentAlert() && !viewModel_->presentAlertAndDismiss()) return;
    const auto& alert = *viewModel_->alert();
    // Copied now for the handler below, which runs after the user has answered and the view
    // model's alert has been dismissed.
    const bool dismiss = viewModel_->presentAlertAndDismiss();
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.title),
                                QString::fromStdString(alert.title), QMessageBox::Ok, this);
    box->setObjectName("packetWindowAlert");
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!alert.message.empty()) box->setInformativeText(QString::fromStdString(alert.message));
    connect(box, &QMessageBox::finished, this, [this, dismiss] {
        if (!viewModel_) return;
        viewModel_->dismissAlert();
        // Emitted after the dismissal, for alerts that end the window as well as inform.
        if (dismiss) emit closeRequested();
    });
    packetWindowAlert_ = box;
    box->open();
}

void AnalyzerDocumentContentView::presentResourcesAlert() {
    // With A and B raised together, the first call shows A and the second returns here because A
    // is visible; closing A queues another call, which shows B.
    if ((resourcesAlert_ && resourcesAlert_->isVisible()) || waitingResourcesAlerts_.empty()) return;
    const auto alert = std::move(waitingResourcesAlerts_.front());
    waitingResourcesAlerts_.pop_front();
    const auto title = QString::fromStdString(alert.title);
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    box->setObjectName("resourcesAlert");
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!alert.message.empty()) box->setInformativeText(QString::fromStdString(alert.message));
    connect(box, &QMessageBox::finished, this, [this] {
        // Clears the resources' own alert state once the user has seen the box; the waiting alerts
        // are copies and are not affected.
        resources_->presentAlert.write(false);
        resources_->alert.write(std::nullopt);
        // Alerts raised while this one was up.
        QMetaObject::invokeMethod(
            this, [this] { presentResourcesAlert(); }, Qt::QueuedConnection);
    });
    resourcesAlert_ = box;
    box->open();
}

} // namespace Corvale

/*
 * Takes one document window through its loading, loaded and failure pages. The first show event
 * either applies a ready success state or starts the loading model, whose state changes come back
 * to apply(), which switches the page and then emits loadingStateChanged(). Closing goes through
 * disappear(), which the destructor also calls before it stops watching the model and waits for
 * the worker.
 */
#include "app/ui/MainView.hpp"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/CorvaleAppModel.hpp"

namespace Corvale {

namespace {

const std::shared_ptr<spdlog::logger>& log() {
    static const auto logger = Support::logger("MainView");
    return logger;
}

// The values double as indexes into the stacked widget, so this order and the insertWidget() calls
// have to agree.
enum Page { loadingPage, loadedPage, failurePage };

} // namespace

MainView::MainView(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), appModel_(appModel) {
    setObjectName("MainView");
    // The model gets a way to run work in this widget's thread: the queued connection posts it to
    // the event loop there instead of running it on the caller's thread.
    loading_ = std::make_shared<CorvaleLoadingModel>(
        [this](std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); });
    // The handler holds a bare this, so the watch has to be cancelled before the members it uses
    // are gone.
    watch_ = loading_->stateChanged.sink([this](const CorvaleLoadingModel::LoadingState& state) { apply(state); });

    pages_ = new QStackedWidget(this);
    auto* loadingView = new QWidget(pages_);
    auto* loadingLayout = new QVBoxLayout(loadingView);
    auto* header = new QLabel("Corvale", loadingView);
    header->setAlignment(Qt::AlignCenter);
    auto* loadingText = new QLabel("Loading project...", loadingView);
    loadingText->setAlignment(Qt::AlignCenter);
    progress_ = new QProgressBar(loadingView);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    loadingLayout->addStretch();
    loadingLayout->addWidget(header);
    loadingLayout->addWidget(loadingText);
    loadingLayout->addWidget(progress_);
    loadingLayout->addStretch();
    loadedLabel_ = new QLabel(pages_);
    loadedLabel_->setAlignment(Qt::AlignCenter);
    failureLabel_ = new QLabel(pages_);
    failureLabel_->setAlignment(Qt::AlignCenter);
    failureLabel_->setWordWrap(true);
    pages_->insertWidget(loadingPage, loadingView);
    pages_->insertWidget(loadedPage, loadedLabel_);
    pages_->insertWidget(failurePage, failureLabel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    // The hooks ignore the model's own document argument and hand on the shared document_. They
    // capture this, so the view has to outlive any call to them.
    loadingHooks_.addDocument = [this](const CorvaleLoadingModel::Document&) { appModel_.addDocument(document_); };
    loadingHooks_.registerNewDocument = [this](const CorvaleLoadingModel::Document&) {
        appModel_.registerNewDocument(document_);
    };
    loadingHooks_.loadedEmptyDocument = [this](const Support::UUID& id) {
        appModel_.setPendingEmptyDocumentLoading(LoadingAction::loaded(id));
    };
}

MainView::~MainView() {
    // The order matters: the document is unregistered first, then state changes stop reaching
    // apply(), and the join comes last so that the worker has ended before the widget it posts to
    // is destroyed.
    disappear();
    watch_.cancel();
    // What the worker found is dropped with this view's queued calls.
    loading_->join();
}

bool MainView::isLoaded() const { return pages_->currentIndex() == loadedPage; }

QString MainView::shownText() const {
    // While loading this gives the loaded label's text, which is empty until a first success.
    return pages_->currentIndex() == failurePage ? failureLabel_->text() : loadedLabel_->text();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    log()->info("current document: ({}) {}", document_->id().uuidString(), document_->project()->projectName.read());
    appModel_.addDocument(document_);
    // A window can be hidden and shown again: the document is added on each show, but loading
    // starts only on the first.
    if (started_) return;
    started_ = true;
    if (!document_->isNew() && !document_->data()) {
        // Decoded already, in an earlier view of this window.
        apply({CorvaleLoadingModel::LoadingState::Case::success, document_->project(), nullptr, {}});
        return;
    }
    loading_->load({document_->isNew(), document_->data(), document_->project()}, loadingHooks_);
}

void MainView::apply(const CorvaleLoadingModel::LoadingState& state) {
    using Case = CorvaleLoadingModel::LoadingState::Case;
    switch (state.state) {
    case Case::empty:
    case Case::inProgress:
        pages_->setCurrentIndex(loadingPage);
        break;
    case Case::success: {
        // The shortcut in showEvent() arrives without data and with the document's own project, so
        // nothing is assigned then.
        if (document_->data()) document_->assignExtractedProject(state.project);
        const auto& project = *state.project;
        // The packet store may be null, which is shown as 0 packets.
        const auto store = project.packetData.read();
        loadedLabel_->setText(QString("%1\n%2 packets, %3 spectra")
                                  .arg(QString::fromStdString(project.projectName.read()))
                                  .arg(store ? qulonglong(store->numberOfPackets()) : 0)
                                  .arg(qulonglong(project.spectra.read().size())));
        pages_->setCurrentIndex(loadedPage);
        // The id is copied out and the notice queued, so documentDidAppear() runs after this state
        // change has been handled, and not at all when the view is destroyed before that.
        const auto projectID = project.id.read();
        QMetaObject::invokeMethod(
            this, [this, projectID] { appModel_.documentDidAppear(projectID); }, Qt::QueuedConnection);
        break;
    }
    case Case::failure:
        failureLabel_->setText("Failed to load project\n" + QString::fromStdString(state.errorDescription));
        pages_->setCurrentIndex(failurePage);
        break;
    }
    emit loadingStateChanged();
}

void MainView::disappear() {
    // An explicit call may come before the destructor's; the flag turns the later one into
    // nothing.
    if (isClosed_) return;
    log()->info("remove document: ({}) {}", document_->id().uuidString(), document_->project()->projectName.read());
    appModel_.removeDocument(*document_);
    emit appModel_.requestDismiss(QString::fromStdString(document_->project()->id.read().uuidString()));
    isClosed_ = true;
}

} // namespace Corvale

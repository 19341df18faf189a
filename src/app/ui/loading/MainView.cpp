/*
 * Ties a window's lifetime to its document's registration. Showing the view adds the document to
 * the application model; disappear(), called directly or by the destructor, stops the content view
 * first and then removes the document. Page and text queries are answered by the content view,
 * whose signals are passed on.
 */
#include "app/ui/loading/MainView.hpp"

#include <QShowEvent>
#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"MainView">;

} // namespace

MainView::MainView(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), appModel_(appModel) {
    setObjectName("MainView");
    content_ = new AnalyzerDocumentContentView(document_, appModel_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    connect(content_, &AnalyzerDocumentContentView::pageChanged, this, &MainView::loadingStateChanged);
    connect(content_, &AnalyzerDocumentContentView::closeRequested, this, &MainView::closeRequested);
}

// Runs while content_ still exists, since Qt deletes child widgets only after this body.
MainView::~MainView() { disappear(); }

const CorvaleLoadingModel& MainView::loadingModel() const { return content_->loadingModel(); }

bool MainView::isLoaded() const { return content_->page() == AnalyzerDocumentContentView::Page::loaded; }

QString MainView::shownText() const { return content_->shownText(); }

// Qt sends this event at every showing, so addDocument can receive the same document again.
void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    log()->info("current document: ({}) {}", document_->id().uuidString(), document_->project()->projectName.read());
    appModel_.addDocument(document_);
}

void MainView::disappear() {
    if (isClosed_) return;
    content_->disappear();
    log()->info("remove document: ({}) {}", document_->id().uuidString(), document_->project()->projectName.read());
    appModel_.removeDocument(*document_);
    // The dismissal carries the project's id, not the document's id used in the log line.
    emit appModel_.requestDismiss(QString::fromStdString(document_->project()->id.read().uuidString()));
    isClosed_ = true;
}

} // namespace Corvale

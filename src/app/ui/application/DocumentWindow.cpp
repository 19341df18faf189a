/*
 * Shows one document and keeps its title, its changed state and the model's current document in
 * step. The main view exists only while the resources are available, and updateContent() swaps it
 * whenever the model's flag changes. Both ways of losing the view, a swap and an accepted close,
 * call its disappear() first.
 */
#include "app/ui/application/DocumentWindow.hpp"

#include <QCloseEvent>
#include <QFileInfo>
#include <QUndoStack>

#include "app/document/CorvaleDocument.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/loading/MainView.hpp"

namespace Corvale {

DocumentWindow::DocumentWindow(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel,
                               CloseCheck closeCheck, QWidget* parent)
    : QMainWindow(parent), document_(std::move(document)), appModel_(appModel), closeCheck_(std::move(closeCheck)),
      undoStack_(new QUndoStack(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1024, 700);
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(&appModel_, &CorvaleAppModel::needsToFetchResourcesChanged, this, [this] { updateContent(); });
    updateContent();
    updateTitle();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::updateContent() {
    if (appModel_.needsToFetchResources()) {
        // Empty until the resources are in; the view that goes unregisters.
        if (mainView_) mainView_->disappear();
        mainView_ = nullptr;
        setCentralWidget(new QWidget(this));
        return;
    }
    // Keeps an existing view, so a repeated signal does not rebuild it and lose its state.
    if (mainView_) return;
    mainView_ = new MainView(document_, appModel_, this);
    connect(mainView_, &MainView::closeRequested, this, [this] { closeWithoutSaving(); });
    setCentralWidget(mainView_);
}

// The undo stack knows only the edits made through it; changed_ covers content that came in
// otherwise.
bool DocumentWindow::hasUnsavedChanges() const { return changed_ || !undoStack_->isClean(); }

void DocumentWindow::setHasUnsavedChanges(bool changed) {
    changed_ = changed;
    updateTitle();
}

void DocumentWindow::markSaved() {
    changed_ = false;
    undoStack_->setClean();
    updateTitle();
}

QString DocumentWindow::displayName() const {
    const auto file = document_->fileURL();
    return file ? QFileInfo(QString::fromStdString(file->string())).fileName() : QString("Untitled");
}

void DocumentWindow::updateTitle() {
    // Qt replaces "[*]" with its modified mark while windowModified is set, and with nothing
    // otherwise.
    setWindowTitle(displayName() + "[*]");
    setWindowModified(hasUnsavedChanges());
}

void DocumentWindow::closeWithoutSaving() {
    skipCloseCheck_ = true;
    // If the close is refused after all, the check applies again to the next attempt.
    if (!close()) skipCloseCheck_ = false;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // A refusal must leave before disappear(), or the window would stay open with a view already
    // taken down.
    if (!skipCloseCheck_ && closeCheck_ && !closeCheck_(*this)) {
        event->ignore();
        return;
    }
    if (mainView_) mainView_->disappear();
    event->accept();
}

void DocumentWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The focused document is the active window's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) appModel_.setCurrentDocument(document_);
}

} // namespace Corvale

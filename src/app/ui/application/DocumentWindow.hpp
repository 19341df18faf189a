#pragma once
// One document's window: its document, its own undo stack, and as content
// the document's MainView, or nothing while the application resources have
// to be fetched. The window counts as changed while its undo stack is not
// clean or its document was filled from elsewhere. Closing asks the
// document controller, which offers to save unsaved changes.

#include <QMainWindow>

#include <functional>
#include <memory>

class QUndoStack;

namespace Corvale {

class CorvaleAppModel;
class CorvaleDocument;
class MainView;

class DocumentWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Decides whether the window may close (it may save first).
    using CloseCheck = std::function<bool(DocumentWindow&)>;

    DocumentWindow(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel, CloseCheck closeCheck,
                   QWidget* parent = nullptr);
    ~DocumentWindow() override;

    const std::shared_ptr<CorvaleDocument>& document() const { return document_; }
    QUndoStack& undoStack() const { return *undoStack_; }
    // The main view; none while the resources are fetched.
    MainView* mainView() const { return mainView_; }

    bool hasUnsavedChanges() const;
    void setHasUnsavedChanges(bool changed);
    // After a save: clean, titled after the file.
    void markSaved();
    // The file name, or "Untitled".
    QString displayName() const;
    // Closes the window without offering to save.
    void closeWithoutSaving();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void updateContent();
    void updateTitle();

    std::shared_ptr<CorvaleDocument> document_;
    CorvaleAppModel& appModel_;
    CloseCheck closeCheck_;
    QUndoStack* undoStack_;
    MainView* mainView_ = nullptr;
    bool changed_ = false;
    bool skipCloseCheck_ = false;
};

} // namespace Corvale

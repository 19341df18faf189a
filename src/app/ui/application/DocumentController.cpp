/*
 * Turns menu commands, command-line arguments and requests of the application model into document
 * windows and single windows. Opening and creating both end in makeWindow(), which builds the
 * menus and enters the window in windows_. Windows delete themselves when closed, so windows_ and
 * singleWindows_ hold guarded pointers that become null by themselves. Closing goes through the
 * window's close event, which calls back canClose() and from there save() or saveAs(). The
 * constructor hands callbacks that capture this controller to the model and the window registry,
 * and the destructor takes them out before deleting the windows that remain.
 */
#include "app/ui/application/DocumentController.hpp"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>
#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/document/DocumentType.hpp"
#include "app/project/ProjectError.hpp"
#include "app/ui/about/AboutView.hpp"
#include "app/ui/about/ReleaseNotesView.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/application/SavePanel.hpp"
#include "app/ui/fetch/FetchResourcesView.hpp"
#include "app/ui/fetch/FetchResourcesWindow.hpp"
#include "app/ui/settings/SettingsView.hpp"

namespace Corvale {

namespace {

constexpr const char* recentKey = "recentDocuments";
constexpr int recentLimit = 10;

constexpr auto log = Support::namedLogger<"DocumentController">;

// What a failed open or save tells: the error and, for a project's error, its details.
QString errorText(const std::exception& error) {
    QString text = QString::fromStdString(error.what());
    // The cast finds the details when a ProjectError was caught as a plain exception. An error
    // "Cannot read" with the details "header" gives "Cannot read: header"; without details no
    // colon is added.
    if (const auto* project = dynamic_cast<const ProjectError*>(&error); project && !project->details().empty())
        text += ": " + QString::fromStdString(project->details());
    return text;
}

QString projectFilter() { return QString::fromStdString(DocumentType::project().filter()); }

// A single window: one dialog titled and named as the window, with its content.
QDialog* makeSingleWindow(AppWindow window, const QString& title, QWidget* content) {
    // The dialog has no parent and deletes itself when closed, so a caller that keeps the pointer
    // needs a guarded one. The layout makes the content a child, which goes with the dialog.
    auto* dialog = new QDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The object name is the identifier by which DismissWindowAction finds a window. The length is
    // passed along with the data, so the text needs no terminating zero.
    dialog->setObjectName(
        QString::fromUtf8(AppWindows::rawValue(window).data(), qsizetype(AppWindows::rawValue(window).size())));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(content);
    return dialog;
}

} // namespace

DocumentController::Dialogs DocumentController::standardDialogs() {
    Dialogs dialogs;
    dialogs.openFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, "Open", {}, projectFilter());
    };
    dialogs.saveFile = [](QWidget* parent, const QString& suggested) {
        return chooseSaveFile(parent, "Save As", suggested, DocumentType::project());
    };
    dialogs.askToSave = [](QWidget* parent, const QString& name) {
        return QMessageBox::question(parent, "Corvale",
                                     QString("Do you want to save the changes made to the document “%1”?").arg(name),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    };
    // exec() blocks until the box is dismissed, so a command that reports an error returns to its
    // caller only afterwards.
    dialogs.showError = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
        box.setInformativeText(text);
        box.exec();
    };
    return dialogs;
}

QString DocumentController::defaultRecentDocumentsFile() {
    // Only the folder of the settings file is used: settings at "/home/u/app/x.ini" put the list
    // at "/home/u/app/RecentDocuments.ini".
    return QFileInfo(QSettingsStore::defaultFileName()).dir().filePath("RecentDocuments.ini");
}

DocumentController::DocumentController(CorvaleAppModel& appModel, QString recentDocumentsFile, QObject* parent)
    : QObject(parent), appModel_(appModel), recentDocumentsFile_(std::move(recentDocumentsFile)),
      dialogs_(standardDialogs()) {
    // Lets the model obtain a document without knowing about windows: the window is made and shown
    // first, then its document is returned. The lambda captures this controller, so the destructor
    // has to reset the handler.
    appModel_.setNewDocumentHandler([this]() -> std::shared_ptr<CorvaleDocument> {
        auto* window = newDocument();
        return window ? window->document() : nullptr;
    });
    auto& registry = WindowRegistry::shared();
    for (const auto window :
         {AppWindow::aboutView, AppWindow::settingsView, AppWindow::releaseNotesView, AppWindow::fetchRessources})
        registry.add(window, [this, window] { openSingleWindow(window); });
    // A document filled with a project from elsewhere (packets moved into a
    // new project) holds work that is in no file yet: closing it asks first.
    connect(&appModel_, &CorvaleAppModel::newDocument, this, [this](const QString& documentID) {
        // The signal carries only the document identifier, so the window is found by comparing it
        // with each open document. The flag is set explicitly because the undo stack of such a
        // window is still clean and would report nothing to save.
        for (auto* window : windows())
            if (QString::fromStdString(window->document()->id().uuidString()) == documentID)
                window->setHasUnsavedChanges(true);
    });
    // Whenever the resources come to be needed, not only at the first activation.
    connect(&appModel_, &CorvaleAppModel::needsToFetchResourcesChanged, this, [this] { showFetchWindowIfNeeded(); });
    // Shows the model's alert when the flag turns true. The flag turning false, as it does at the
    // end of this handler, comes back here and leaves at the first check.
    connect(&appModel_, &CorvaleAppModel::presentAlertChanged, this, [this](bool present) {
        if (!present || !appModel_.alert()) return;
        // A copy, because exec() runs a nested event loop in which the model's alert may be
        // replaced or cleared while the box is still open.
        const auto alert = *appModel_.alert();
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(alert.title), QString::fromStdString(alert.title),
                        QMessageBox::Ok, QApplication::activeWindow());
        if (!alert.message.empty()) box.setInformativeText(QString::fromStdString(alert.message));
        box.exec();
        appModel_.setPresentAlert(false);
        appModel_.setAlert(std::nullopt);
    });
    // The flag may have been set before the connection above existed, and that change would never
    // be signalled here.
    showFetchWindowIfNeeded();
}

DocumentController::~DocumentController() {
    // The handler and the registry's openers capture this controller while the model and the
    // registry can live on, so they are withdrawn before anything is destroyed.
    appModel_.setNewDocumentHandler(nullptr);
    auto& registry = WindowRegistry::shared();
    for (const auto window :
         {AppWindow::aboutView, AppWindow::settingsView, AppWindow::releaseNotesView, AppWindow::fetchRessources})
        registry.remove(window);
    // A window that goes leaves windows_: walk a copy.
    for (const auto& window : QList<QPointer<DocumentWindow>>(windows_))
        if (window) delete window.data();
    // These windows have no parent that would delete them. One that the user closed earlier has
    // left a null pointer and is skipped.
    for (auto& [which, window] : singleWindows_)
        if (window) delete window.data();
}

void DocumentController::showFetchWindowIfNeeded() {
    if (appModel_.needsToFetchResources()) openSingleWindow(AppWindow::fetchRessources);
}

// Takes over the document and returns a window that is already shown. The window is owned by
// nobody here: it deletes itself on close, and the destructor deletes those still open. The close
// check captures this controller, so no window may outlive it.
DocumentWindow* DocumentController::makeWindow(std::shared_ptr<CorvaleDocument> document) {
    auto* window = new DocumentWindow(std::move(document), appModel_,
                                      [this](DocumentWindow& closing) { return canClose(closing); });
    buildMenus(*window->menuBar(), window);
    windows_.append(window);
    connect(window, &QObject::destroyed, this, [this] {
        // Qt clears guarded pointers before it emits destroyed(), so the window that is going is
        // already null here and can be removed without comparing addresses.
        windows_.removeIf([](const QPointer<DocumentWindow>& w) { return w.isNull(); });
        emit windowsChanged();
    });
    window->show();
    emit windowsChanged();
    return window;
}

DocumentWindow* DocumentController::newDocument() { return makeWindow(CorvaleDocument::makeNew()); }

DocumentWindow* DocumentController::windowOfFile(const QString& file) const {
    // One file, however it is named (a link, "..", another spelling of the
    // folder), is one open document: its project's identifier then names one
    // document for the viewer windows.
    const auto absolute = QFileInfo(file).absoluteFilePath();
    // Empty when the file does not exist. The comparison below therefore tests for it, or two
    // different missing files would count as the same one. A document whose file was deleted after
    // opening is still found by its absolute path.
    const auto canonical = QFileInfo(file).canonicalFilePath();
    for (auto* window : windows()) {
        const auto url = window->document()->fileURL();
        // A document never saved has no file and cannot match.
        if (!url) continue;
        const auto open = QString::fromStdString(url->string());
        if (open == absolute || (!canonical.isEmpty() && QFileInfo(open).canonicalFilePath() == canonical))
            return window;
    }
    return nullptr;
}

DocumentWindow* DocumentController::openDocument(const QString& file) {
    // A file that is open already is not read again, so the changes in its window stay and no
    // second document arises for the same project.
    if (auto* window = windowOfFile(file)) {
        window->raise();
        window->activateWindow();
        return window;
    }
    // The absolute path goes into the document and the recent list, so neither depends on the
    // working directory of a later start.
    const auto absolute = QFileInfo(file).absoluteFilePath();
    std::shared_ptr<CorvaleDocument> document;
    // A failure returns before the recent list is touched and before a window exists, so a file
    // that cannot be read leaves no trace but the log line and the message.
    try {
        document = CorvaleDocument::open(absolute.toStdString());
    } catch (const std::exception& error) {
        log()->error("Failed to open {}: {}", absolute.toStdString(), error.what());
        if (dialogs_.showError)
            dialogs_.showError(QApplication::activeWindow(),
                               QString("The document “%1” could not be opened.").arg(QFileInfo(file).fileName()),
                               errorText(error));
        return nullptr;
    }
    addRecentDocument(absolute);
    return makeWindow(std::move(document));
}

DocumentWindow* DocumentController::open() {
    // Without an openFile dialog the path stays empty, which counts as cancelled.
    const auto file = dialogs_.openFile ? dialogs_.openFile(QApplication::activeWindow()) : QString();
    return file.isEmpty() ? nullptr : openDocument(file);
}

// The result decides more than the message: canClose() passes it on, so false keeps a closing
// window open with its changes.
bool DocumentController::save(DocumentWindow& window) {
    const auto file = window.document()->fileURL();
    // A document without a file needs a place first. saveAs() writes it by itself and does not
    // come back here.
    if (!file) return saveAs(window);
    try {
        window.document()->save(*file);
    } catch (const std::exception& error) {
        log()->error("Failed to save {}: {}", file->string(), error.what());
        if (dialogs_.showError)
            dialogs_.showError(&window, QString("The document “%1” could not be saved.").arg(window.displayName()),
                               errorText(error));
        return false;
    }
    // Reached only after the write succeeded. Marking earlier would let a failed save pass for
    // saved, and the window would then close without asking.
    window.markSaved();
    addRecentDocument(QString::fromStdString(file->string()));
    return true;
}

bool DocumentController::saveAs(DocumentWindow& window) {
    const auto chosen = dialogs_.saveFile ? dialogs_.saveFile(&window, window.displayName()) : QString();
    if (chosen.isEmpty()) return false;
    // Made absolute before saving, as in openDocument(), so that the recent list names the file
    // the same way whether it was opened or saved.
    const auto file = QFileInfo(chosen).absoluteFilePath().toStdString();
    try {
        window.document()->save(file);
    } catch (const std::exception& error) {
        log()->error("Failed to save {}: {}", file, error.what());
        if (dialogs_.showError)
            dialogs_.showError(&window,
                               QString("The document “%1” could not be saved.").arg(QFileInfo(chosen).fileName()),
                               errorText(error));
        return false;
    }
    // Clears the changed state and has the title read the document's file name again.
    window.markSaved();
    addRecentDocument(QString::fromStdString(file));
    return true;
}

// The close check given to each window. With no askToSave dialog the answer is Cancel, so changes
// are kept rather than dropped. Save allows closing only if the save succeeded: for an untitled
// document, choosing Save and then cancelling the file dialog returns false, and the window stays.
bool DocumentController::canClose(DocumentWindow& window) {
    if (!window.hasUnsavedChanges()) return true;
    const auto answer = dialogs_.askToSave ? dialogs_.askToSave(&window, window.displayName()) : QMessageBox::Cancel;
    if (answer == QMessageBox::Save) return save(window);
    return answer == QMessageBox::Discard;
}

// The prompt is not shown here: close() sends the close event, whose handler calls canClose().
bool DocumentController::close(DocumentWindow& window) { return window.close(); }

// Works through the windows in the order they were opened and stops at the first refusal. With
// three windows and a Cancel at the second, the first is closed, the second and third stay, and
// the application keeps running.
bool DocumentController::quit() {
    for (auto* window : windows())
        if (!window->close()) return false;
    QApplication::quit();
    return true;
}

// Returns a separate list of the live windows, so a caller may close windows while walking it
// although windows_ shrinks as they are destroyed.
QList<DocumentWindow*> DocumentController::windows() const {
    QList<DocumentWindow*> open;
    for (const auto& window : windows_)
        if (window) open.append(window.data());
    return open;
}

QStringList DocumentController::recentDocuments() const {
    // The file is opened anew for each call, so nothing is cached in this object. A missing file
    // or key gives an empty list.
    QSettings settings(recentDocumentsFile_, QSettings::IniFormat);
    return settings.value(recentKey).toStringList();
}

void DocumentController::clearRecentDocuments() {
    QSettings settings(recentDocumentsFile_, QSettings::IniFormat);
    settings.remove(recentKey);
}

void DocumentController::addRecentDocument(const QString& file) {
    QSettings settings(recentDocumentsFile_, QSettings::IniFormat);
    auto files = settings.value(recentKey).toStringList();
    // Removing before prepending keeps each path once. With ten entries, opening a listed file
    // moves it to the front and the count stays ten; a new file makes eleven, and the oldest is
    // dropped. Paths are compared as text.
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > recentLimit)
        files.removeLast();
    settings.setValue(recentKey, files);
}

QWidget* DocumentController::singleWindow(AppWindow window) const {
    const auto found = singleWindows_.find(window);
    // An entry stays in the map after its window was closed, but its guarded pointer is null then,
    // so the result is null as if the window had never been opened.
    return found == singleWindows_.end() ? nullptr : found->second.data();
}

// Makes the window only when none is alive. A window already open skips the switch and is just
// shown and brought to the front.
QWidget* DocumentController::openSingleWindow(AppWindow window) {
    QWidget* shown = singleWindow(window);
    if (!shown) {
        switch (window) {
        case AppWindow::aboutView:
            shown = new AboutView();
            shown->setAttribute(Qt::WA_DeleteOnClose);
            break;
        case AppWindow::settingsView:
            shown = new SettingsView();
            shown->setAttribute(Qt::WA_DeleteOnClose);
            break;
        case AppWindow::releaseNotesView:
            shown = makeSingleWindow(window, "Corvale Release Notes", new ReleaseNotesView());
            break;
        case AppWindow::fetchRessources: {
            auto* area = new FetchResourcesView(FetchResourcesView::appResourcesFromSettings());
            auto* fetch = new FetchResourcesWindow(area);
            fetch->setAttribute(Qt::WA_DeleteOnClose);
            // Clearing the flag ends the wait of the whole application: the document windows
            // listen to the same signal and then put their main views in.
            connect(area, &FetchResourcesView::resourcesFetched, this,
                    [this] { appModel_.setNeedsToFetchResources(false); });
            shown = fetch;
            break;
        }
        default:
            return nullptr; // the viewer windows enter their own openers
        }
        // Also overwrites the null pointer left by an earlier window of the same kind.
        singleWindows_[window] = shown;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void DocumentController::handleArguments(const QStringList& arguments) {
    for (const auto& argument : arguments) {
        // The colon is part of the test, so a document file whose name merely begins with the
        // scheme's text is still opened as a file.
        if (argument.startsWith(QString::fromUtf8(AppWindows::scheme.data(), qsizetype(AppWindows::scheme.size())) +
                                ":")) {
            if (const auto window = AppWindows::fromURL(argument.toStdString()))
                AppWindows::open(*window);
            else
                log()->warn("No window is named by {}", argument.toStdString());
            // An address that names no window is only logged. It is not tried as a file, which
            // would show a pointless error message.
            continue;
        }
        openDocument(argument);
    }
    // A start whose documents all failed to open (or that named none, in an
    // instance whose documents are all closed) still leaves a window: without
    // one the application could not be reached, nor quit.
    if (windows().isEmpty()) newDocument();
}

void DocumentController::setMenuFactory(MenuFactory factory) {
    // Stored before the loop, because buildMenus() reads menuFactory_ to decide who fills the bar.
    menuFactory_ = std::move(factory);
    for (auto* window : windows())
        buildMenus(*window->menuBar(), window);
}

// The window may be null, for a menu bar that belongs to no document. New and Open work all the
// same, while Close, Save and Save As then do nothing.
void DocumentController::buildFileMenu(QMenu& file, DocumentWindow* window) {
    // The actions run with this controller as context, which can outlive the window, so they hold
    // a guarded pointer and test it when triggered.
    QPointer<DocumentWindow> target(window);
    file.addAction("&New", QKeySequence::New, this, [this] { newDocument(); });
    file.addAction("&Open...", QKeySequence::Open, this, [this] { open(); });
    auto* recent = file.addMenu("Open &Recent");
    // Filled each time it is about to show, so files opened or saved through other windows appear
    // without any notification. Only the file name is displayed; the action keeps the full path.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const auto& path : recentDocuments())
            recent->addAction(QFileInfo(path).fileName(), this, [this, path] { openDocument(path); });
        recent->addSeparator();
        recent->addAction("Clear Menu", this, [this] { clearRecentDocuments(); });
    });
    file.addSeparator();
    file.addAction("&Close", QKeySequence::Close, this, [target] {
        if (target) target->close();
    });
    file.addAction("&Save", QKeySequence::Save, this, [this, target] {
        if (target) save(*target);
    });
    file.addAction("Save &As...", QKeySequence::SaveAs, this, [this, target] {
        if (target) saveAs(*target);
    });
}

void DocumentController::buildMenus(QMenuBar& bar, DocumentWindow* window) {
    // A factory replaces the standard menus completely. One that wants the usual document commands
    // calls buildFileMenu() itself.
    if (menuFactory_) {
        menuFactory_(bar, window);
        return;
    }
    auto* file = bar.addMenu("&File");
    buildFileMenu(*file, window);
    file->addSeparator();
    file->addAction("Settings...", QKeySequence::Preferences, this, [] { AppWindows::open(AppWindow::settingsView); });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, this, [this] { quit(); });
    // Undo and Redo act on the window's own undo stack, so there is no Edit menu without a window.
    // The stack keeps the text and enabled state of both actions current.
    if (window) {
        auto* edit = bar.addMenu("&Edit");
        edit->addAction(window->undoStack().createUndoAction(edit));
        edit->addAction(window->undoStack().createRedoAction(edit));
    }
    auto* help = bar.addMenu("&Help");
    help->addAction("About Corvale...", this, [] { AppWindows::open(AppWindow::aboutView); });
    help->addAction("Release Notes...", this, [] { AppWindows::open(AppWindow::releaseNotesView); });
}

} // namespace Corvale

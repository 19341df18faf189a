#pragma once
// The desktop application's documents and windows: New, Open..., Open
// Recent (kept with QSettings), Save, Save As..., Close (offering to save
// unsaved changes) and Quit, with one DocumentWindow per open document; the
// single windows by identifier (Settings, About, Release Notes) and the
// resource-fetch window, which opens whenever the application model comes
// to need the resources. Each window's menu bar carries these commands. It
// enters the application model's new documents and the window registry's
// openers. GUI thread only.
//
// The dialogs it asks (file choice, the save prompt, error reports) are
// replaceable, so that the commands can be tried without a person.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "app/appmodel/AppWindows.hpp"

class QMenu;
class QMenuBar;
class QWidget;

namespace Corvale {

class CorvaleAppModel;
class CorvaleDocument;
class DocumentWindow;

class DocumentController : public QObject {
    Q_OBJECT
  public:
    struct Dialogs {
        // A file to open; empty when cancelled.
        std::function<QString(QWidget* parent)> openFile;
        // Where to save; empty when cancelled.
        std::function<QString(QWidget* parent, const QString& suggestedName)> saveFile;
        // Save, Discard or Cancel for a document with unsaved changes.
        std::function<QMessageBox::StandardButton(QWidget* parent, const QString& documentName)> askToSave;
        std::function<void(QWidget* parent, const QString& title, const QString& text)> showError;
    };
    // The file dialogs and message boxes of Qt.
    static Dialogs standardDialogs();
    // "RecentDocuments.ini" beside the settings file.
    static QString defaultRecentDocumentsFile();

    explicit DocumentController(CorvaleAppModel& appModel, QString recentDocumentsFile = defaultRecentDocumentsFile(),
                                QObject* parent = nullptr);
    ~DocumentController() override;

    void setDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }

    DocumentWindow* newDocument();
    // The window of the file, raised when it is open already; none (the
    // error shown) when it cannot be opened.
    DocumentWindow* openDocument(const QString& file);
    // Asks for a file and opens it.
    DocumentWindow* open();
    // The window of the file when it is open, however the file is named.
    DocumentWindow* windowOfFile(const QString& file) const;
    // false when cancelled or failed (the error shown).
    bool save(DocumentWindow& window);
    bool saveAs(DocumentWindow& window);
    // Closes the window, offering to save unsaved changes; false when the
    // user cancelled.
    bool close(DocumentWindow& window);
    // Closes every document window; the application quits unless one stays.
    bool quit();

    QList<DocumentWindow*> windows() const;
    QStringList recentDocuments() const;
    void clearRecentDocuments();

    // The Settings, About, Release Notes or resource-fetch window, made once
    // and brought to the front.
    QWidget* openSingleWindow(AppWindow window);
    QWidget* singleWindow(AppWindow window) const;

    // What the application is given on its command line or by a second
    // start: "viewCorvaleWindow://<identifier>" opens that window, any
    // other argument is a document file. When no document window is open
    // afterwards, a new document is made.
    void handleArguments(const QStringList& arguments);

    // The commands of a window's menu bar: those of the menu factory when
    // one is set, else File, Edit and Help.
    void buildMenus(QMenuBar& bar, DocumentWindow* window);
    // The document commands of a File menu (New to Save As).
    void buildFileMenu(QMenu& file, DocumentWindow* window);
    // Builds every window's menu bar from now on, those open already included.
    using MenuFactory = std::function<void(QMenuBar& bar, DocumentWindow* window)>;
    void setMenuFactory(MenuFactory factory);

  signals:
    void windowsChanged();

  private:
    DocumentWindow* makeWindow(std::shared_ptr<CorvaleDocument> document);
    bool canClose(DocumentWindow& window);
    void addRecentDocument(const QString& file);
    void showFetchWindowIfNeeded();

    CorvaleAppModel& appModel_;
    QString recentDocumentsFile_;
    Dialogs dialogs_;
    QList<QPointer<DocumentWindow>> windows_;
    std::map<AppWindow, QPointer<QWidget>> singleWindows_;
    MenuFactory menuFactory_;
};

} // namespace Corvale

#pragma once
// The menu bar of every document window, from one factory: File (the
// document commands, "Settings..." with Ctrl+, and Quit), Edit (the
// window's undo stack), Import, Export, Product, Halden, Tools and Help.
// The Import, Export, Product and Halden items work on the project of the
// application model's current document (a current document no longer in the
// registry counts as none); they are made again when the current document
// changes and each time their menu opens, so that they follow what the
// project holds:
//  - Import: "CCSDS Packet File...", "CCSDS Packets Socket..." (disabled),
//    and for a Tavo project a separator and "TAVO Catalog...";
//  - Export: "Packets..." (nothing without a document) and "Science
//    Events..." (disabled without a document or without spectra), written on
//    a worker thread (ProjectExport); a failure shows the alert "Failed to
//    write event data", packets left out an informational message;
//  - Product: "Project...", "Instruments", and the viewers the project has
//    data for;
//  - Halden: the "Accounts" picker (one exclusive group writing
//    "currentAccount"), "Upload Packets to Database..." (with a document),
//    "Halden Query..." (both only while the current account can
//    synchronise), "Synchronize Instruments..." (shown, disabled: no
//    synchronisation exists yet). Opening the menu checks the account's
//    access on a worker thread and stores the answer on the synchronisation
//    flag. Every value of the "currentAccount" setting, the stored one at
//    once included, empties the remote caches and fetches the data sets on a
//    worker thread; a failed fetch is not reported;
//  - Tools: "Convert File to Big Endian..." (BigEndianCopy, on a worker
//    thread; a failure shows an alert and writes nothing);
//  - Help: "About Corvale..." and "Release Notes...".
// GUI thread only; the dialogs it asks are replaceable for tests.

#include <QFuture>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"

class QMenuBar;
class QWidget;

namespace Corvale {

class AppHalden;
class CorvaleAppModel;
class DocumentController;
class DocumentWindow;
class HaldenSynchronize;
class PreferenceManager;
class Project;

class MainMenu : public QObject {
    Q_OBJECT
  public:
    struct Dialogs {
        // Where an export goes, given the suggested name; ".json" is added
        // when missing. Empty when cancelled.
        std::function<QString(QWidget* parent, const QString& suggestedName)> saveExport;
        // The file to convert; empty when cancelled.
        std::function<QString(QWidget* parent)> chooseSource;
        // Where the copy goes, given the suggested name; empty when cancelled.
        std::function<QString(QWidget* parent, const QString& suggestedName)> saveCopy;
        // An informational message.
        std::function<void(QWidget* parent, const QString& text)> inform;
    };
    static Dialogs standardDialogs();

    MainMenu(CorvaleAppModel& appModel, PreferenceManager& preferences, AppHalden& halden,
             std::shared_ptr<HaldenSynchronize> haldenSynchronize, QObject* parent = nullptr);
    ~MainMenu() override;

    void setDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }
    // The controller's windows, those it opens later included, get this menu bar.
    void attach(DocumentController& documents);
    // Fills the bar (emptied first) for a window (none: no File and Edit
    // commands of a document) and keeps it up to date.
    void build(QMenuBar& bar, DocumentWindow* window, DocumentController* documents = nullptr);

    // The project the items work on; none without a registered current document.
    std::shared_ptr<Project> currentProject() const;
    bool canSynchronize() const;
    std::optional<Support::UUID> selectedAccount() const { return selectedAccount_; }

    // The actions of the items.
    void exportPackets();
    void exportScienceEvents();
    void convertFileToBigEndian();
    // What opening the Halden menu does: the picker takes the current
    // account and the access check starts.
    void showAccounts();

    // Waits for the worker threads' work (tests, shut-down).
    void waitForWork();

  signals:
    // An export or conversion has ended (written, nothing to write, or failed).
    void workFinished();
    // A cache reset and data-set fetch after an account change has ended.
    void accountChangeFinished(bool fetched);
    // The access check's answer has been stored.
    void accessChecked(bool canSynchronize);

  private:
    struct Bar;
    void fillImport(QMenu& menu);
    void fillExport(QMenu& menu);
    void fillProduct(QMenu& menu);
    void fillHalden(QMenu& menu);
    void refill();
    void scheduleRefill();
    void accountChanged(std::optional<Support::UUID> account);
    void updateHaldenItems();
    void report(const std::string& title, const std::exception_ptr& error);
    template <typename Work, typename Done> void runInBackground(Work work, Done done);

    CorvaleAppModel& appModel_;
    PreferenceManager& preferences_;
    AppHalden& halden_;
    std::shared_ptr<HaldenSynchronize> haldenSynchronize_;
    Dialogs dialogs_;
    std::optional<Support::UUID> selectedAccount_;
    QList<std::shared_ptr<Bar>> bars_;
    QList<QFuture<void>> work_;
    std::vector<Support::Cancellable> subscriptions_;
    bool refillScheduled_ = false;
};

} // namespace Corvale

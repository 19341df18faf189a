/*
 * Builds menu bars and fills four of their menus from the current document's project, again at
 * each opening and after changes in the model. The model's signals go through scheduleRefill,
 * which folds a burst into one queued refill over the live entries of bars_. Long work goes
 * through runInBackground: a worker computes an outcome, then a call posted to the GUI thread
 * reports it, so bars and alerts are touched on that thread alone. Account values and the
 * synchronisation flag arrive by subscription and are posted the same way. On destruction the
 * subscriptions end first, then waitForWork drains what still runs.
 */
#include "app/ui/menu/MainMenu.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

#include "PacketHandler/exports/PacketExport.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/document/DocumentType.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/intents/ViewerAvailability.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/application/SavePanel.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "app/ui/menu/BigEndianCopy.hpp"
#include "app/ui/menu/ProjectExport.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"MainMenuCommands">;

// Heads the alert of both exports, packets as well as science events.
constexpr const char* exportFailureTitle = "Failed to write event data";
constexpr const char* conversionFailureTitle = "Failed to convert the file to big endian";

// Asked anew for each dialog, since the active window may change while a worker runs. It is null
// when no window of the application is active, and the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

} // namespace

// What must be found again in one built bar. Qt owns the menus and actions and may delete them at
// any refill or window close; the QPointers then turn null, which is why users of an entry test
// them first.
struct MainMenu::Bar {
    QPointer<QMenuBar> bar;
    QPointer<QMenu> import, exports, product, halden;
    QPointer<QAction> upload, haldenQuery;
};

// The file choosers answer a cancelled dialog with an empty string, which the callers take as the
// end of the command.
MainMenu::Dialogs MainMenu::standardDialogs() {
    Dialogs dialogs;
    dialogs.saveExport = [](QWidget* parent, const QString& suggested) {
        return chooseSaveFile(parent, "Export", suggested, DocumentType::json());
    };
    dialogs.chooseSource = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, "Convert File"); };
    dialogs.saveCopy = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, "Save Big-Endian Copy", suggested);
    };
    dialogs.inform = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, "Corvale", text);
    };
    return dialogs;
}

MainMenu::MainMenu(CorvaleAppModel& appModel, PreferenceManager& preferences, AppHalden& halden,
                   std::shared_ptr<HaldenSynchronize> haldenSynchronize, QObject* parent)
    : QObject(parent), appModel_(appModel), preferences_(preferences), halden_(halden),
      haldenSynchronize_(std::move(haldenSynchronize)), dialogs_(standardDialogs()) {
    connect(&appModel_, &CorvaleAppModel::currentDocumentChanged, this, &MainMenu::scheduleRefill);
    connect(&appModel_, &CorvaleAppModel::documentsChanged, this, &MainMenu::scheduleRefill);
    // A document window publishes its resources once its project has loaded.
    connect(&appModel_, &CorvaleAppModel::timeSetupChanged, this, &MainMenu::scheduleRefill);
    // A value may arrive after the menu is gone, so the callbacks hold a QPointer and post to qApp
    // rather than to the menu. The pointer is tested inside the posted call, on the thread that
    // destroys the menu.
    const QPointer<MainMenu> self(this);
    // Values may come on any thread; the menu takes them on its own.
    subscriptions_.push_back(preferences_.currentAccountPublisher()(
        {[self](const std::optional<Support::UUID>& account) {
             QMetaObject::invokeMethod(qApp, [self, account] {
                 if (self) self->accountChanged(account);
             });
         },
         {}}));
    if (haldenSynchronize_)
        subscriptions_.push_back(haldenSynchronize_->canSynchronizePublisher().sink([self](const bool&) {
            QMetaObject::invokeMethod(qApp, [self] {
                if (self) self->updateHaldenItems();
            });
        }));
}

// The order matters: ending the subscriptions first stops new values from starting work during the
// wait. The wait runs while the members still exist, because completions use them.
MainMenu::~MainMenu() {
    subscriptions_.clear();
    waitForWork();
}

void MainMenu::waitForWork() {
    // Work that ends posts its completion to this thread; take those too.
    while (!work_.isEmpty()) {
        // Taking the list out first leaves work_ free for additions made by delivered events. If a
        // posted account change starts a fetch here, that fetch lands in work_ and the loop goes
        // round once more.
        auto pending = work_;
        work_.clear();
        for (auto& future : pending)
            future.waitForFinished();
        // A task posts its completion before its future finishes, so after the waits above the
        // completions are in the queue and this call runs them. It delivers the calling thread's
        // events, hence the GUI thread.
        QCoreApplication::sendPostedEvents();
    }
}

// Runs work on a pool thread and passes its result to done on the GUI thread, unless the menu has
// gone by then. Work should return its failures as part of the result: an exception leaving it
// would skip the post, and done with it.
template <typename Work, typename Done> void MainMenu::runInBackground(Work work, Done done) {
    const QPointer<MainMenu> self(this);
    work_.append(QtConcurrent::run([self, work = std::move(work), done = std::move(done)]() mutable {
        auto outcome = work();
        QMetaObject::invokeMethod(qApp, [self, done = std::move(done), outcome = std::move(outcome)]() mutable {
            if (self) done(std::move(outcome));
        });
    }));
    // Forgets tasks that have ended, so the list does not grow with every command.
    work_.removeIf([](const QFuture<void>& future) { return future.isFinished(); });
}

// The factory keeps a bare this and a reference to the controller, so both must be alive whenever
// it is called.
void MainMenu::attach(DocumentController& documents) {
    documents.setMenuFactory(
        [this, &documents](QMenuBar& bar, DocumentWindow* window) { build(bar, window, &documents); });
}

// The shared pointer lets an export keep its project alive on the worker even if the document is
// closed meanwhile.
std::shared_ptr<Project> MainMenu::currentProject() const {
    const auto& document = appModel_.currentDocument();
    if (!document || !appModel_.registry().contains(document->id())) return nullptr;
    return document->project();
}

bool MainMenu::canSynchronize() const { return haldenSynchronize_ && haldenSynchronize_->canSynchronize(); }

void MainMenu::build(QMenuBar& bar, DocumentWindow* window, DocumentController* documents) {
    // Drops entries of destroyed bars and any earlier entry for this one, so building a bar twice
    // leaves a single entry.
    bars_.removeIf([&](const std::shared_ptr<Bar>& entry) { return !entry->bar || entry->bar == &bar; });
    // Clearing a menu bar takes its menus off but does not delete them. Deletion is deferred in
    // case one of them is still handling an event.
    for (auto* menu : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        menu->deleteLater();
    bar.clear();
    auto entry = std::make_shared<Bar>();
    entry->bar = &bar;
    // The entry has to be in the list before the menus are filled: fillHalden searches bars_ for
    // the entry that owns its menu.
    bars_.append(entry);

    auto* file = bar.addMenu("&File");
    if (documents) documents->buildFileMenu(*file, window);
    file->addSeparator();
    auto* settings = IntentButtons::OpenWindowButton(WindowType::settings, std::nullopt, file);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addAction(settings);
    if (documents) {
        file->addSeparator();
        file->addAction("&Quit", QKeySequence::Quit, documents, [documents] { documents->quit(); });
    }
    if (window) {
        auto* edit = bar.addMenu("&Edit");
        // These actions follow the window's undo stack by themselves, both in text and in enabled
        // state, so no refill covers them.
        edit->addAction(window->undoStack().createUndoAction(edit));
        edit->addAction(window->undoStack().createRedoAction(edit));
    }
    // Adds a menu that is filled now and again whenever it is about to open. The slot is set
    // before the first fill because fillHalden compares it with the menu it receives. The
    // connection copies menu and fill, which are gone once build returns.
    const auto custom = [&](const char* title, QPointer<QMenu>& slot, void (MainMenu::*fill)(QMenu&)) {
        auto* menu = bar.addMenu(title);
        slot = menu;
        connect(menu, &QMenu::aboutToShow, this, [this, menu, fill] { (this->*fill)(*menu); });
        (this->*fill)(*menu);
    };
    custom("Import", entry->import, &MainMenu::fillImport);
    custom("Export", entry->exports, &MainMenu::fillExport);
    custom("Product", entry->product, &MainMenu::fillProduct);
    custom("Halden", entry->halden, &MainMenu::fillHalden);
    // Connected after the fill, so it runs second on opening; the answer to its access check later
    // sets the items that fill has just made.
    connect(entry->halden, &QMenu::aboutToShow, this, &MainMenu::showAccounts);
    auto* tools = bar.addMenu("Tools");
    tools->addAction("Convert File to Big Endian...", this, &MainMenu::convertFileToBigEndian);
    auto* help = bar.addMenu("&Help");
    help->addAction(IntentButtons::OpenWindowButton(WindowType::about, std::nullopt, help));
    help->addAction(IntentButtons::OpenWindowButton(WindowType::releaseNotes, std::nullopt, help));
    updateHaldenItems();
}

// clear() deletes the actions the menu owns, so a fill starts from nothing and pointers to old
// items must not be kept bare.
void MainMenu::fillImport(QMenu& menu) {
    menu.clear();
    menu.addAction(IntentButtons::CreateProjectButton(NewProjectSource::ccsdsFile, appModel_, &menu));
    auto* socket = IntentButtons::CreateProjectButton(NewProjectSource::ccsdsSocket, appModel_, &menu);
    socket->setEnabled(false);
    menu.addAction(socket);
    const auto project = currentProject();
    if (project && project->instrumentType() == Shardmill::InstrumentType::tavo) {
        menu.addSeparator();
        menu.addAction(IntentButtons::ImportDataButton(ImportDataSource::addCatalogData, project, &menu));
    }
}

// The spectra are looked at when the menu is filled; filling on opening picks up those that
// arrived without a signal from the model.
void MainMenu::fillExport(QMenu& menu) {
    menu.clear();
    menu.addAction("Packets...", this, &MainMenu::exportPackets);
    auto* events = menu.addAction("Science Events...", this, &MainMenu::exportScienceEvents);
    const auto project = currentProject();
    events->setEnabled(project && !project->spectra.read().empty());
}

void MainMenu::fillProduct(QMenu& menu) {
    menu.clear();
    const auto project = currentProject();
    menu.addAction(IntentButtons::OpenDialogButton(DialogType::project, std::nullopt, project, &menu));
    menu.addSeparator();
    menu.addAction(IntentButtons::LocatorButton(QString("Instruments"), std::nullopt, AppWindow::instrumentsView,
                                                appModel_, &menu));
    // With no project this separator comes last, and QMenu by default does not show a trailing
    // one.
    menu.addSeparator();
    if (!project) return;
    // The table's row order is the order of the items. The return above is needed because
    // isAvailable takes the project by reference.
    for (const auto& row : IntentCases<DataViewer>::rows)
        if (DataViewers::isAvailable(row.value, *project))
            menu.addAction(IntentButtons::DataViewerButton(row.value, std::nullopt, project, &menu));
}

void MainMenu::fillHalden(QMenu& menu) {
    // The picker of the last fill goes with its items: clearing the menu
    // alone keeps a submenu.
    for (auto* picker : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        picker->deleteLater();
    menu.clear();
    auto* accounts = menu.addMenu("Accounts");
    // Owned by the submenu, so the group goes away together with the items it makes exclusive.
    auto* group = new QActionGroup(accounts);
    group->setExclusive(true);
    for (const auto& account : halden_.accounts()) {
        auto* item = accounts->addAction(QString::fromStdString(account->description()));
        item->setCheckable(true);
        // With no selected account, no item is checked.
        item->setChecked(selectedAccount_ && *selectedAccount_ == account->id());
        group->addAction(item);
        const auto id = account->id();
        // triggered comes from a user's choice and not from setChecked, so building the picker
        // never changes the account. Recording the id here keeps the check mark right in a refill
        // that comes before accountChanged does.
        connect(item, &QAction::triggered, this, [this, id] {
            selectedAccount_ = id;
            halden_.setCurrentAccount(id);
        });
    }
    menu.addSeparator();
    auto* upload = IntentButtons::HaldenDBButton(HaldenDBAction::uploadToHaldenDB, std::nullopt, currentProject(), &menu);
    menu.addAction(upload);
    auto* query = IntentButtons::CreateProjectButton(NewProjectSource::haldenQuery, appModel_, &menu);
    menu.addAction(query);
    // Choosing it did nothing: until a synchronisation exists it stays disabled.
    auto* synchronize =
        IntentButtons::HaldenDBButton(HaldenDBAction::synchronizeWithHaldenDB, std::nullopt, currentProject(), &menu);
    synchronize->setEnabled(false);
    menu.addAction(synchronize);
    // Hands the new items to this menu's own entry, replacing pointers to those just cleared;
    // updateHaldenItems then sets their enabled state.
    for (auto& entry : bars_)
        if (entry->halden == &menu) {
            entry->upload = upload;
            entry->haldenQuery = query;
        }
    updateHaldenItems();
}

// Upload needs access and a document, the query access alone: with access but no document, upload
// is disabled and the query enabled. Entries whose items have been deleted are skipped.
void MainMenu::updateHaldenItems() {
    const bool can = canSynchronize();
    const bool hasDocument = currentProject() != nullptr;
    for (auto& entry : bars_) {
        if (entry->upload) entry->upload->setEnabled(can && hasDocument);
        if (entry->haldenQuery) entry->haldenQuery->setEnabled(can);
    }
}

// The flag folds several signals into one refill: closing a document may report both a changed
// list and a changed current document. Being queued on this object, the call is dropped if the
// menu is destroyed first.
void MainMenu::scheduleRefill() {
    if (refillScheduled_) return;
    refillScheduled_ = true;
    // Later, on this thread: the item that changed the document may still be running.
    QMetaObject::invokeMethod(this, &MainMenu::refill, Qt::QueuedConnection);
}

void MainMenu::refill() {
    // Reset before filling, so a change signalled during the fills schedules another round.
    refillScheduled_ = false;
    bars_.removeIf([](const std::shared_ptr<Bar>& entry) { return !entry->bar; });
    // Walks a copy, which stays valid if bars_ changes meanwhile; its shared pointers keep the
    // entries alive.
    for (const auto& entry : QList(bars_)) {
        if (entry->import) fillImport(*entry->import);
        if (entry->exports) fillExport(*entry->exports);
        if (entry->product) fillProduct(*entry->product);
        if (entry->halden) fillHalden(*entry->halden);
    }
}

void MainMenu::showAccounts() {
    selectedAccount_ = preferences_.currentAccount();
    const QPointer<MainMenu> self(this);
    // The callback holds its own reference, so the answer is stored even when the menu has gone.
    // Storing it comes before updateHaldenItems, which reads the flag back through canSynchronize.
    auto synchronize = haldenSynchronize_;
    halden_.canAccessDatabase([self, synchronize](bool answer) {
        QMetaObject::invokeMethod(qApp, [self, synchronize, answer] {
            if (synchronize) synchronize->setCanSynchronize(answer);
            if (!self) return;
            self->updateHaldenItems();
            emit self->accessChecked(answer);
        });
    });
}

void MainMenu::accountChanged(std::optional<Support::UUID> account) {
    selectedAccount_ = account;
    // The worker gets only this pointer and never touches the menu. The object must outlive the
    // task, which the wait in the destructor ensures as long as it outlives the menu.
    AppHalden* halden = &halden_;
    runInBackground(
        [halden] {
            log()->info("Current account has changed: reset caches and fetch datasets...");
            // Emptied before the fetch, so that what was cached for the previous account is not
            // mixed with the new data sets.
            halden->resetCaches();
            try {
                halden->dataSets().fetchDataSets();
            } catch (const std::exception&) {
                return false;
            }
            log()->info("...fetched datasets");
            return true;
        },
        [this](bool fetched) { emit accountChangeFinished(fetched); });
}

void MainMenu::report(const std::string& title, const std::exception_ptr& error) {
    // The alert is set before it is presented, so its text is in place when the flag turns on.
    appModel_.setAlert(CorvaleAlert::make(title, error));
    appModel_.setPresentAlert(true);
}

void MainMenu::exportPackets() {
    // Taken before the dialog opens, so the export keeps to this project even if another document
    // becomes current while the user chooses a file. Leaving early, here or on a cancelled dialog,
    // emits no workFinished.
    const auto project = currentProject();
    if (!project) return;
    const auto file = dialogs_.saveExport
                          ? dialogs_.saveExport(dialogParent(), QString::fromStdString(project->projectName.read()) + "Packets")
                          : QString();
    if (file.isEmpty()) return;
    // Carries either the written result or the error across threads, since an exception cannot
    // pass from the worker to the completion by itself.
    struct Outcome {
        ProjectExport::PacketsWritten written;
        std::exception_ptr error;
    };
    runInBackground(
        [project, file] {
            Outcome outcome;
            try {
                outcome.written = ProjectExport::exportPackets(*project, file);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        },
        [this](Outcome outcome) {
            // An error excludes the note on packets left out; with no error and no text, the
            // export ends silently apart from the signal.
            if (outcome.error)
                report(exportFailureTitle, outcome.error);
            else if (const auto text = PacketHandler::packetsLeftOutText(outcome.written.leftOut); text && dialogs_.inform)
                dialogs_.inform(dialogParent(), QString::fromStdString(*text));
            emit workFinished();
        });
}

void MainMenu::exportScienceEvents() {
    const auto project = currentProject();
    if (!project) return;
    const auto file =
        dialogs_.saveExport
            ? dialogs_.saveExport(dialogParent(), QString::fromStdString(project->projectName.read()) + "ScienceEvents")
            : QString();
    if (file.isEmpty()) return;
    // Unlike the packet export there is nothing to tell on success, so the outcome is just the
    // error, null when all went well.
    runInBackground(
        [project, file] {
            try {
                ProjectExport::exportScienceEvents(*project, file);
            } catch (...) {
                return std::current_exception();
            }
            // Spelled as an exception_ptr and not nullptr, because both returns of the lambda must
            // have the same type.
            return std::exception_ptr();
        },
        [this](std::exception_ptr error) {
            if (error) report(exportFailureTitle, error);
            emit workFinished();
        });
}

void MainMenu::convertFileToBigEndian() {
    const auto source = dialogs_.chooseSource ? dialogs_.chooseSource(dialogParent()) : QString();
    if (source.isEmpty()) return;
    // A source that cannot be read is told before a copy is asked for.
    QFile readable(source);
    if (!readable.open(QIODevice::ReadOnly)) {
        report(conversionFailureTitle,
               std::make_exception_ptr(ExportFailure(QString("%1: %2").arg(source, readable.errorString()).toStdString())));
        // Counts as an ended conversion, so the signal is sent although no worker started;
        // cancelling either dialog sends none.
        emit workFinished();
        return;
    }
    // Only a probe: convert opens the source again by its path and reports its own failure if the
    // file has become unreadable since.
    readable.close();
    const auto destination =
        dialogs_.saveCopy ? dialogs_.saveCopy(dialogParent(), BigEndianCopy::suggestedName(source)) : QString();
    if (destination.isEmpty()) return;
    runInBackground(
        [source, destination] {
            try {
                BigEndianCopy::convert(source, destination);
            } catch (const std::exception& error) {
                // Logged on the worker with the destination path; the alert follows on the GUI
                // thread from the returned exception.
                log()->error("Failed to write to {}: {}", destination.toStdString(), error.what());
                return std::current_exception();
            }
            return std::exception_ptr();
        },
        [this](std::exception_ptr error) {
            if (error) report(conversionFailureTitle, error);
            emit workFinished();
        });
}

} // namespace Corvale

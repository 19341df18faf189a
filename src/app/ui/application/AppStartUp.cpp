/*
 * Runs the start-up task on a worker thread and carries its callbacks to the GUI thread as queued
 * calls. The constructor fills two of the task's hooks and start() wraps a third, so other hooks
 * are to be in place before start(). A request for resources is queued and forgotten, while a
 * failure or the account set-up holds the worker until the GUI thread has dealt with it.
 */
#include "app/ui/application/AppStartUp.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include "Support/core/errors/Logging.hpp"
#include "app/database/AppInfo.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

namespace Corvale {

AppStartUp::AppStartUp(CorvaleAppModel& appModel, PreferenceManager& preferences, QObject* parent)
    : QObject(parent), appModel_(appModel), preferences_(preferences), task_(preferences) {
    showFailure_ = [](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Information, title, title, QMessageBox::Ok);
        box.setInformativeText(message);
        box.exec();
    };
    quit_ = [] { QCoreApplication::quit(); };
    task_.needsToFetchResources = [this] {
        QMetaObject::invokeMethod(
            &appModel_, [model = &appModel_] { model->setNeedsToFetchResources(true); }, Qt::QueuedConnection);
    };
    task_.reportFailure = [this](const std::string& title, const std::string& message) {
        Support::namedLogger<"CorvaleApp+Extensions">()->critical("{}: {}", title, message);
        if (quitting_) return;
        QMetaObject::invokeMethod(
            this,
            [this, title = QString::fromStdString(title), message = QString::fromStdString(message)] {
                reportOnGuiThread(title, message);
            },
            Qt::BlockingQueuedConnection);
    };
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
}

// The worker uses this object and its task, so neither may go before it ends.
AppStartUp::~AppStartUp() { waitForFinished(); }

void AppStartUp::reportOnGuiThread(const QString& title, const QString& message) {
    // Asked again here, since quitting may have begun after the worker's own check.
    if (quitting_) return;
    if (showFailure_) showFailure_(title, message);
    if (quit_) quit_();
}

void AppStartUp::applicationWillTerminate() {
    quitting_ = true;
    StartUp::recordVersion(preferences_, AppInfo::build());
}

void AppStartUp::start() {
    // The hub takes the accounts on the GUI thread, where the account views
    // change them too; the task waits for it.
    if (auto setUpAccounts = task_.setUpAccounts) {
        task_.setUpAccounts = [this, setUpAccounts = std::move(setUpAccounts)] {
            if (quitting_) return;
            QMetaObject::invokeMethod(this, setUpAccounts, Qt::BlockingQueuedConnection);
        };
    }
    future_ = QtConcurrent::run([this] {
        // Written on the worker without a lock, so outcome() is to be read only after finished()
        // or waitForFinished().
        outcome_ = task_.run();
        QMetaObject::invokeMethod(
            this, [this] { emit finished(); }, Qt::QueuedConnection);
    });
}

// A plain wait could deadlock: the worker's blocking calls need this thread to go on handling
// events. If start() never ran, the future counts as finished and the function returns at once.
void AppStartUp::waitForFinished() {
    if (future_.isFinished()) return;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future_);
    if (!future_.isFinished()) loop.exec();
}

} // namespace Corvale

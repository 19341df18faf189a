#pragma once
// Runs the start-up task of the desktop application off the GUI thread
// (QtConcurrent) and brings what it reports back to the GUI thread: the
// request for resources becomes the application model's flag, a failure is
// logged as "<title>: <message>", shown in a modal message box and followed
// by the application's quit. When the application is about to quit it
// records the running build in "lastVersion".
//
// The remote-database hub plugs into task().setUpAccounts (run on the GUI
// thread while the task waits) and task().fetchDataSets (run on the task's
// thread) before start().

#include <QFuture>
#include <QObject>

#include <atomic>
#include <functional>
#include <string>

#include "app/appmodel/StartUp.hpp"

namespace Corvale {

class CorvaleAppModel;
class PreferenceManager;

class AppStartUp : public QObject {
    Q_OBJECT
  public:
    // Shows a failure (title, message) and returns when it is closed.
    using ShowFailure = std::function<void(const QString& title, const QString& message)>;

    AppStartUp(CorvaleAppModel& appModel, PreferenceManager& preferences, QObject* parent = nullptr);
    ~AppStartUp() override;

    StartUp& task() { return task_; }
    // The modal message box by default.
    void setShowFailure(ShowFailure show) { showFailure_ = std::move(show); }
    // What ends the application after a failure: QCoreApplication::quit by default.
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

    void start();
    // Runs the GUI thread's events until the task has ended.
    void waitForFinished();
    StartUp::Outcome outcome() const { return outcome_; }

  signals:
    void finished();

  private:
    void reportOnGuiThread(const QString& title, const QString& message);
    void applicationWillTerminate();

    CorvaleAppModel& appModel_;
    PreferenceManager& preferences_;
    StartUp task_;
    ShowFailure showFailure_;
    std::function<void()> quit_;
    QFuture<void> future_;
    std::atomic<bool> quitting_{false};
    StartUp::Outcome outcome_ = StartUp::Outcome::failed;
};

} // namespace Corvale

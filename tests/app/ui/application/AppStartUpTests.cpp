/*
 * Runs the application's start-up with its steps replaced by small functions and checks the
 * outcome, what the user is shown and which thread each effect lands on. The fixture fills in
 * steps that succeed, and a test overrides the one it is about before calling run(), which starts
 * the work and turns the event loop until it has finished. Failures, quits and changes to the
 * model are then read from the fixture's recorders. The work is expected to run off the GUI
 * thread, while dialogs, accounts and model changes come back to it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <stdexcept>

#include "TestLog/LogCapture.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/AppStartUp.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

using namespace Corvale;

namespace {

struct StartUpRun : ::testing::Test {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    PreferenceManager preferences{std::make_shared<MemorySettingsStore>()};
    AppStartUp startUp{model, preferences};
    std::vector<QString> shown;
    QThread* shownOn = nullptr;
    int quits = 0;

    void SetUp() override {
        // Title and message are joined with "|" so that one string comparison covers both, and the
        // thread is noted because dialogs may be shown on the GUI thread only.
        startUp.setShowFailure([this](const QString& title, const QString& message) {
            shown.push_back(title + "|" + message);
            shownOn = QThread::currentThread();
        });
        startUp.setQuit([this] { ++quits; });
        // These replacements make a start that finds an up-to-date database, without touching a
        // real one. They must be set before start() is called.
        auto& task = startUp.task();
        task.setUpAppInfo = [] {};
        task.updateHKConfigs = [] {};
        task.databaseExists = [] { return true; };
        task.setUpDatabase = [] {};
        task.connectAndMigrate = [] { return ReferenceMigrationResult::upToDate; };
    }
    void run() {
        // The spy is connected before the start so that it cannot miss the signal. Its wait()
        // needs an emission that comes after the call, so finished has to arrive through the event
        // loop and not from within start().
        QSignalSpy finished(&startUp, &AppStartUp::finished);
        startUp.start();
        ASSERT_TRUE(finished.wait());
    }
};

TEST_F(StartUpRun, AFailureIsLoggedShownOnTheGuiThreadAndEndsTheApplication) {
    // The return type is written out because a lambda that only throws would otherwise return void
    // and not fit the step.
    startUp.task().connectAndMigrate = []() -> ReferenceMigrationResult { throw std::runtime_error("disk I/O error"); };
    int fetches = 0;
    startUp.task().fetchDataSets = [&] { ++fetches; };
    TestLog::LogCapture log("CorvaleApp+Extensions", spdlog::level::critical);
    run();
    EXPECT_EQ(startUp.outcome(), StartUp::Outcome::failed);
    EXPECT_EQ(shown, (std::vector<QString>{"Failed to migrate the database to the latest version|disk I/O error"}));
    EXPECT_EQ(shownOn, QThread::currentThread());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Failed to migrate the database to the latest version: disk I/O error"}));
    // The failed migration ends the sequence, so the later fetch is not reached.
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(model.needsToFetchResources());
}

TEST_F(StartUpRun, TheRequestForResourcesReachesTheModelOnTheGuiThread) {
    startUp.task().databaseExists = [] { return false; };
    QThread* changedOn = nullptr;
    // A direct connection runs the lambda on the emitting thread. A queued one would move the call
    // to the model's thread and hide a change made from the worker.
    QObject::connect(
        &model, &CorvaleAppModel::needsToFetchResourcesChanged, &model, [&] { changedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    QSignalSpy needs(&model, &CorvaleAppModel::needsToFetchResourcesChanged);
    run();
    EXPECT_EQ(startUp.outcome(), StartUp::Outcome::needsResources);
    // The change may arrive before or after finished, so one already counted is accepted and
    // otherwise awaited.
    ASSERT_TRUE(needs.count() == 1 || needs.wait());
    EXPECT_TRUE(model.needsToFetchResources());
    EXPECT_EQ(changedOn, QThread::currentThread());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(quits, 0);
}

} // namespace

namespace {

TEST_F(StartUpRun, TheAccountsGoToTheHubOnTheGuiThreadAndTheFetchStaysOffIt) {
    startUp.task().buildNumber = 0;
    QThread* accountsOn = nullptr;
    QThread* fetchedOn = nullptr;
    startUp.task().setUpAccounts = [&] { accountsOn = QThread::currentThread(); };
    startUp.task().fetchDataSets = [&] { fetchedOn = QThread::currentThread(); };
    run();
    EXPECT_EQ(startUp.outcome(), StartUp::Outcome::finished);
    EXPECT_EQ(accountsOn, QThread::currentThread());
    // A null pointer would also differ from the GUI thread, so the fetch must first be shown to
    // have run.
    ASSERT_TRUE(fetchedOn);
    EXPECT_NE(fetchedOn, QThread::currentThread());
}

} // namespace

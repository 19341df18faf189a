/*
 * Exercises how a document becomes a project, with the owner's thread replaced by a queue that the
 * test empties by hand. A load of stored data goes from the model through a decode to a task in
 * that queue, and its outcome becomes visible once finish() has run the task. The fixture records
 * state changes, alerts and application callbacks in vectors, so the tests can check their order
 * as well as the final state. The last test compares state values directly, without a model.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "TestLog/LogCapture.hpp"
#include "app/project/CorvaleLoadingModel.hpp"
#include "app/project/Project.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "app/project/ProjectFile.hpp"

using namespace Corvale;
using State = CorvaleLoadingModel::LoadingState;

namespace {

// The window's thread: what the model hands back waits until the test runs it.
struct OwnerThread {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // The returned function keeps a pointer to this object, so the queue has to outlive whatever
    // holds the function.
    CorvaleLoadingModel::Dispatch dispatch() {
        return [this](std::function<void()> task) {
            std::scoped_lock lock(mutex);
            tasks.push_back(std::move(task));
        };
    }
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                // The lock covers only the removal of a task. The task itself runs after the
                // release, so it can dispatch more work without locking the mutex twice, and a
                // later turn of the loop picks that work up.
                std::scoped_lock lock(mutex);
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

struct LoadingModelTest : ::testing::Test {
    // Declared before the model, which is built from its dispatch function, and therefore
    // destroyed after the fixture's reference to the model.
    OwnerThread owner;
    std::shared_ptr<CorvaleLoadingModel> model = std::make_shared<CorvaleLoadingModel>(owner.dispatch());
    std::vector<State::Case> states;
    std::vector<std::string> alerts;
    std::vector<std::string> calls;
    CorvaleLoadingModel::AppModel app{[this](const auto&) { calls.push_back("add"); },
                                      [this](const auto&) { calls.push_back("register"); },
                                      [this](const Support::UUID& id) { calls.push_back("loaded " + id.uuidString()); }};
    // Both subscriptions start from the model and append to the vectors above, so those members
    // have to be declared first.
    Support::Cancellable watchStates = model->stateChanged.sink([this](const State& s) { states.push_back(s.state); });
    Support::Cancellable watchAlerts = model->alert.sink([this](const std::string& a) { alerts.push_back(a); });

    // join() comes first so that the result is already queued when the queue is emptied. The other
    // way round, run() could find nothing and return too early.
    void finish() {
        model->join();
        owner.run();
    }
};

TEST_F(LoadingModelTest, AStoredDocumentIsDecodedOffTheOwnersThread) {
    auto project = std::make_shared<Project>();
    project->projectName.write("Stored");
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    project->packetData.write(store);
    const CorvaleLoadingModel::Document document{
        false, std::make_shared<const std::vector<uint8_t>>(
                   Support::KeyedUnarchiver::unarchivedData(ProjectFile::data(*project))), nullptr};
    EXPECT_EQ(model->loadingState().description(), "empty");
    model->load(document, app);
    // The call came back before the decoding's result reached the owner.
    EXPECT_EQ(model->loadingState().state, State::Case::inProgress);
    finish();
    const auto state = model->loadingState();
    ASSERT_EQ(state.state, State::Case::success);
    EXPECT_EQ(state.project->projectName.read(), "Stored");
    EXPECT_EQ(state.description(), "success " + project->id.read().uuidString());
    EXPECT_EQ(states, (std::vector{State::Case::inProgress, State::Case::success}));
    EXPECT_EQ(calls, (std::vector<std::string>{"add"}));
    EXPECT_EQ(model->progressFraction(), 1);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LoadingModelTest, ANewDocumentSucceedsAtOnce) {
    auto project = std::make_shared<Project>();
    model->load({true, nullptr, project}, app);
    finish();
    EXPECT_EQ(states, (std::vector{State::Case::success}));
    EXPECT_EQ(calls, (std::vector<std::string>{"register", "loaded " + project->id.read().uuidString()}));
    EXPECT_EQ(model->loadingState().project, project);
}

TEST_F(LoadingModelTest, EveryFailureIsAnAlert) {
    TestLog::LogCapture log("CorvaleLoadingModel", spdlog::level::err);
    // With neither data nor a project the load fails at once, before any queued task is run.
    model->load({false, nullptr, nullptr}, app);
    EXPECT_EQ(model->loadingState().state, State::Case::failure);
    EXPECT_TRUE(calls.empty()) << "a document without data is not registered";
    // The header of a binary property list followed by three stray bytes: there is data to load,
    // but decoding it fails.
    const auto damaged = std::make_shared<const std::vector<uint8_t>>(
        std::vector<uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3});
    model->load({false, damaged, nullptr}, app);
    finish();
    // Loading the same bytes again passes through in progress once more and raises its own alert,
    // although the text is identical.
    model->load({false, damaged, nullptr}, app);
    finish();
    EXPECT_EQ(states, (std::vector{State::Case::failure, State::Case::inProgress, State::Case::failure,
                                   State::Case::inProgress, State::Case::failure}));
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[1], alerts[2]);
    EXPECT_EQ(model->loadingState().description(), "failure " + alerts[2]);
    EXPECT_EQ(calls, (std::vector<std::string>{"add", "add"}));
    // Three alerts but two log lines: the load without data adds nothing to this capture.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Failed to extract Spectrum project from data: " + alerts[1]);
}

TEST(LoadingState, EqualityFollowsTheProjectsIdentityAndTheErrorsText) {
    auto a = std::make_shared<Project>();
    auto b = std::make_shared<Project>();
    // Two separate objects sharing one id have to compare equal, so the comparison cannot rest on
    // the pointers.
    b->id.write(a->id.read());
    const State success{State::Case::success, a, nullptr, {}};
    EXPECT_EQ(success, (State{State::Case::success, b, nullptr, {}}));
    EXPECT_NE(success, (State{State::Case::success, std::make_shared<Project>(), nullptr, {}}));
    EXPECT_EQ((State{State::Case::failure, nullptr, nullptr, "x"}), (State{State::Case::failure, nullptr, nullptr, "x"}));
    EXPECT_NE((State{State::Case::failure, nullptr, nullptr, "x"}), (State{State::Case::failure, nullptr, nullptr, "y"}));
    EXPECT_NE(State{}, (State{State::Case::inProgress, nullptr, nullptr, {}}));
    EXPECT_EQ((State{State::Case::inProgress, nullptr, nullptr, {}}).description(), "in progress");
}

} // namespace

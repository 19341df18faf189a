/*
 * Checks how a posted intent travels from the service's single slot to whoever can act on it.
 * Dispatchers take the intents that name their window's project, ApplicationIntents opens
 * application windows, and the one that acts empties the slot. An intent nobody can handle stays
 * there for a later observer. Recording targets stand in for the windows, so the tests compare
 * names of calls.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/appmodel/WindowRegistry.hpp"
#include "app/project/Project.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/DocumentIntentDispatcher.hpp"

using namespace Corvale;

namespace {

// Keeps dialogs and windows in one list by name, so a test sees both what was asked and in which
// order.
struct RecordingTarget : IntentTarget {
    std::vector<std::string> calls;
    void presentDialog(PresentedDialog dialog) override { calls.emplace_back(PresentedDialogs::name(dialog)); }
    void requestOpenWindow(const AnyWindowLocator& locator) override {
        calls.emplace_back(AppWindows::rawValue(WindowLocators::window(locator)));
    }
};

// A document window's dispatcher for a project, with what its view model was asked.
struct Window {
    std::shared_ptr<Project> project = std::make_shared<Project>();
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
    std::unique_ptr<DocumentIntentDispatcher> dispatcher;

    // The service is held by the dispatcher, so it has to be declared before any Window. The
    // identifier is copied into the lambda, which therefore needs nothing from this object.
    explicit Window(AppIntentService& service) {
        const auto id = project->id.read();
        dispatcher = std::make_unique<DocumentIntentDispatcher>(
            service, [id] { return std::optional<Support::UUID>(id); }, target);
    }
};

TEST(AppIntentService, TheIntentReachesTheWindowOfItsProjectOnly) {
    AppIntentService service;
    Window first(service), second(service);
    service.post(OpenDialogIntent::make(DialogType::filter, second.project));
    // Delivery to a target is not assumed to be immediate, so the test waits for the call before
    // it checks that the first window got none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.target->calls.empty(); }));
    EXPECT_EQ(second.target->calls, std::vector<std::string>{"presentFilterDialog"});
    EXPECT_TRUE(first.target->calls.empty());
    EXPECT_FALSE(service.handledIntent()) << "the window that acted emptied the slot";
}

TEST(AppIntentService, AWindowThatOpensLaterStillReceivesTheIntent) {
    AppIntentService service;
    Window other(service);
    auto project = std::make_shared<Project>();
    service.post(OpenDataViewerIntent::make(DataViewer::waveforms, project));
    // Observers that do not act (another window, the application) leave it.
    ApplicationIntents application(service);
    ASSERT_TRUE(service.handledIntent());
    // Window makes its own project, so its identifier differs from the posted one and the intent
    // has to stay in the slot.
    Window later(service);
    EXPECT_TRUE(service.handledIntent()) << "the intent names another project";
    // The named window's dispatcher starts watching after the posting.
    auto target = std::make_shared<RecordingTarget>();
    const auto id = project->id.read();
    DocumentIntentDispatcher named(
        service, [id] { return std::optional<Support::UUID>(id); }, target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target->calls.empty(); }));
    EXPECT_EQ(target->calls, std::vector<std::string>{"WaveformsView"});
    EXPECT_FALSE(service.handledIntent());
    EXPECT_TRUE(other.target->calls.empty());
}

TEST(AppIntentService, AWindowWhoseProjectArrivesLaterTakesTheIntentThen) {
    AppIntentService service;
    auto project = std::make_shared<Project>();
    service.post(OpenDialogIntent::make(DialogType::project, project));
    std::optional<Support::UUID> shown; // not loaded yet
    auto target = std::make_shared<RecordingTarget>();
    // The lambda captures by reference, so the dispatcher sees the identifier once it is assigned.
    // Until then it gets an empty optional, which matches no project.
    DocumentIntentDispatcher dispatcher(
        service, [&] { return shown; }, target);
    EXPECT_TRUE(service.handledIntent());
    shown = project->id.read();
    // Assigning the variable notifies nobody; this call makes the dispatcher compare the pending
    // intent with the identifier again.
    dispatcher.redispatch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target->calls.empty(); }));
    EXPECT_EQ(target->calls, std::vector<std::string>{"presentProjectDialog"});
}

TEST(AppIntentService, ALaterPostingReplacesAPendingOne) {
    AppIntentService service;
    auto project = std::make_shared<Project>();
    const auto firstID = service.post(OpenDialogIntent::make(DialogType::project, project));
    const auto secondID = service.post(OpenDialogIntent::make(DialogType::project, project));
    EXPECT_NE(firstID, secondID) << "equal parameters, two values";
    ASSERT_TRUE(service.handledIntent());
    // The slot holds one value, so the second posting replaces the first. The identifiers are what
    // tells them apart, as both have the same parameters.
    EXPECT_EQ(service.handledIntent()->id, secondID);
    auto target = std::make_shared<RecordingTarget>();
    const auto id = project->id.read();
    DocumentIntentDispatcher window(
        service, [id] { return std::optional<Support::UUID>(id); }, target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target->calls.empty(); }));
    // Runs what is still queued, so a second delivery would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(target->calls.size(), 1u) << "only the second arrives";
}

TEST(AppIntentService, EveryObserverReceivesAValueAnotherOneEmptied) {
    AppIntentService service;
    QObject context;
    std::vector<std::string> seenByFirst, seenBySecond;
    const auto text = [](const std::optional<HandledIntent>& v) { return v ? v->id : std::string("empty"); };
    // Observers are told the current value when they register, which gives the first "empty". This
    // one then empties the slot while the intent is still being handed out, so the service has to
    // finish that round before it announces the new value.
    service.observe(&context, [&](const std::optional<HandledIntent>& value) {
        seenByFirst.push_back(text(value));
        if (value) service.setHandledIntent(std::nullopt);
    });
    service.observe(&context, [&](const std::optional<HandledIntent>& value) { seenBySecond.push_back(text(value)); });
    const auto id = service.post(OpenWindowIntent::make(WindowType::about));
    // Had the nested change overtaken the round in progress, the second observer would see the
    // empty value before the identifier or miss the identifier altogether.
    const std::vector<std::string> expected{"empty", id, "empty"};
    EXPECT_EQ(seenByFirst, expected);
    EXPECT_EQ(seenBySecond, expected) << "in the order set, the emptied value after the intent";
}

TEST(AppIntentService, TheApplicationOpensTheWindowAndEmptiesTheSlot) {
    AppIntentService service;
    ApplicationIntents application(service);
    std::vector<AppWindow> opened;
    auto& registry = WindowRegistry::shared();
    registry.add(AppWindow::aboutView, [&] { opened.push_back(AppWindow::aboutView); });
    service.post(OpenWindowIntent::make(WindowType::about));
    // The registry is shared by the whole program and the opener refers to a local list, so it has
    // to be removed before the test ends. The window was opened within post, since nothing waits
    // in between.
    registry.remove(AppWindow::aboutView);
    EXPECT_EQ(opened, std::vector<AppWindow>{AppWindow::aboutView});
    EXPECT_FALSE(service.handledIntent());
    // Other intents stay for the windows.
    service.post(OpenDataViewerIntent::make(DataViewer::catalog, nullptr));
    EXPECT_TRUE(service.handledIntent());
}

} // namespace

/*
 * Drives IntentDispatch::handle with one intent after another and checks both its answer and what
 * reaches the view model. A recording target turns dialog and window requests into lines of text,
 * and the scheduler passed to handle keeps the tasks in a vector rather than running them. The
 * table test therefore looks at two moments: right after the answer, when nothing may have been
 * called, and after the kept tasks have run, when the recorded lines must match the row. A second
 * test makes the call with no intent at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/intents/IntentDispatch.hpp"

using namespace Corvale;

namespace {

// A view model that writes down what it is asked to do.
struct RecordingTarget : IntentTarget {
    std::vector<std::string> calls;
    void presentDialog(PresentedDialog dialog) override { calls.emplace_back(PresentedDialogs::name(dialog)); }
    // Joins "open", the raw value of the locator's window and the locator's identifier with
    // blanks, so a row checks both which window was asked for and for which project.
    void requestOpenWindow(const AnyWindowLocator& locator) override {
        calls.push_back("open " + std::string(AppWindows::rawValue(WindowLocators::window(locator))) + " " +
                        WindowLocators::id(locator).uuidString());
    }
};

// make receives the project created for the row, since its identifier exists only at run time.
// Rows that ignore the argument give an intent that does not belong to that project.
struct DispatchCase {
    std::string name;
    std::function<AppIntent(const std::shared_ptr<Project>&)> make;
    // The answer expected from handle. True with no calls is a valid pairing: a packet import is
    // taken although the target records nothing.
    bool taken;
    std::vector<std::string> calls; // "<id>" stands for the project's identifier
};

TEST(IntentDispatch, EachIntentReachesItsActionInTheWindowOfItsProject) {
    const DispatchCase cases[] = {
        {"catalog import",
         [](auto p) { return ImportDataIntent::make(ImportDataSource::addCatalogData, {}, p); },
         true,
         {"presentCatalogImportDialog"}},
        {"packet import",
         [](auto p) { return ImportDataIntent::make(ImportDataSource::addPacketData, "/d/a.pack", p); },
         true,
         {}},
        {"create from file",
         [](auto p) { return CreateProjectIntent::make(NewProjectSource::ccsdsFile, {}, p); },
         true,
         {"presentCCSDSImportDialog"}},
        {"create from socket",
         [](auto p) { return CreateProjectIntent::make(NewProjectSource::ccsdsSocket, {}, p); },
         true,
         {"presentCCSDSSocketDialog"}},
        {"create from query",
         [](auto p) { return CreateProjectIntent::make(NewProjectSource::haldenQuery, {}, p); },
         true,
         {"presentHaldenQueryDialog"}},
        {"upload",
         [](auto p) { return HaldenDBIntent::make(HaldenDBAction::uploadToHaldenDB, p); },
         true,
         {"presentHaldenUploadDialog"}},
        {"update", [](auto p) { return HaldenDBIntent::make(HaldenDBAction::updateFromHaldenDB, p); }, true, {}},
        {"delete", [](auto p) { return HaldenDBIntent::make(HaldenDBAction::deleteInHaldenDB, p); }, true, {}},
        {"synchronize",
         [](auto p) { return HaldenDBIntent::make(HaldenDBAction::synchronizeWithHaldenDB, p); },
         true,
         {}},
        {"project dialog",
         [](auto p) { return OpenDialogIntent::make(DialogType::project, p); },
         true,
         {"presentProjectDialog"}},
        {"filter dialog",
         [](auto p) { return OpenDialogIntent::make(DialogType::filter, p); },
         true,
         {"presentFilterDialog"}},
        {"waveforms",
         [](auto p) { return OpenDataViewerIntent::make(DataViewer::waveforms, p); },
         true,
         {"open WaveformsView <id>"}},
        {"housekeeping",
         [](auto p) { return OpenDataViewerIntent::make(DataViewer::hkTrends, p); },
         true,
         {"open HKkTrendsView <id>"}},
        {"viewer without locator",
         [](auto p) {
             // Built member by member, because OpenDataViewerIntent::make would fill in a locator
             // for this project. The intent is still taken, but there is no window to ask for.
             return OpenDataViewerIntent{DataViewer::catalog, ProjectEntity::make(p), std::nullopt};
         },
         true,
         {}},
        {"export",
         [](auto p) {
             // The project matches here, so the expected refusal comes from the kind of intent and
             // not from its project.
             return ExportDataIntent{ExportDataType::exportCSV, {}, ProjectEntity::make(p)};
         },
         false,
         {}},
        {"open window", [](auto) { return OpenWindowIntent::make(WindowType::settings); }, false, {}},
        {"no project", [](auto) { return OpenDialogIntent::make(DialogType::project, nullptr); }, false, {}},
        {"another project",
         [](auto) { return OpenDialogIntent::make(DialogType::project, std::make_shared<Project>()); },
         false,
         {}},
        {"made from outside",
         [](auto) {
             // The project is empty as well as the locator. With the project present, the row
             // "viewer without locator" is taken, so the project makes the difference.
             return OpenDataViewerIntent{DataViewer::catalog, {}, {}};
         },
         false,
         {}},
    };
    for (const auto& c : cases) {
        auto project = std::make_shared<Project>();
        auto target = std::make_shared<RecordingTarget>();
        // Holding the tasks back lets the test look at the target between answer and action. A
        // scheduler that ran them at once would break the emptiness check below.
        std::vector<std::function<void()>> tasks;
        const bool taken =
            IntentDispatch::handle(HandledIntent::make(c.make(project)), project->id.read(), target,
                                   [&](std::function<void()> task) { tasks.push_back(std::move(task)); });
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_TRUE(target->calls.empty()) << c.name << ": the action waits until after the answer";
        // Refused rows go through this loop too, so a request scheduled despite the refusal would
        // show up as an unexpected call.
        for (auto& task : tasks)
            task();
        std::vector<std::string> expected;
        for (auto call : c.calls) {
            // call is a copy, so the table stays as it is. The 4 is the length of "<id>": "open
            // WaveformsView <id>" keeps its first two words and ends in the project's UUID.
            if (const auto at = call.find("<id>"); at != std::string::npos)
                call.replace(at, 4, project->id.read().uuidString());
            expected.push_back(call);
        }
        EXPECT_EQ(target->calls, expected) << c.name;
    }
}

TEST(IntentDispatch, NothingPendingIsNotTaken) {
    auto target = std::make_shared<RecordingTarget>();
    // The answer alone would not reveal a task left behind, so the scheduler raises a flag as
    // well.
    bool scheduled = false;
    EXPECT_FALSE(IntentDispatch::handle(std::nullopt, Support::UUID(), target,
                                        [&](std::function<void()>) { scheduled = true; }));
    EXPECT_FALSE(scheduled);
}

} // namespace

/*
 * Checks the model behind a document window: its initial state, the set-up it runs when a view
 * loads, which project it counts as its own, and its side bar flag. The loading test replaces the
 * set-up with a function of its own, so it can make it fail and see which thread it runs on.
 * loadView() reports through a callback, so that test runs the event loop until the callback has
 * come before it looks at the results.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "TestLog/LogCapture.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"

using namespace Corvale;

TEST(AnalyzerDocumentModel, ANewModelHasTheSideBarHiddenAndDarkModeFromThePlotTheme) {
    for (const auto theme : {DataPlot::PlotTheme::black, DataPlot::PlotTheme::white, DataPlot::PlotTheme::print}) {
        // Fresh preferences in memory for each theme, so the shared ones that other tests use stay
        // as they are.
        PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
        preferences.setProjectPlotTheme(theme);
        const AnalyzerDocumentModel model(CorvaleDocument::makeNew(), preferences);
        EXPECT_FALSE(model.isSideBarVisible());
        EXPECT_EQ(model.windowTitle(), "");
        EXPECT_FALSE(model.alert);
        EXPECT_FALSE(model.presentAlert);
        EXPECT_FALSE(model.isProcessing);
        EXPECT_EQ(model.progressFraction, 0.0);
        // Only the black theme means dark mode; white and print both give false.
        EXPECT_EQ(model.darkMode, theme == DataPlot::PlotTheme::black);
    }
}

// The set-up runs on a worker; its failure comes back to the caller only, and
// the date format is kept to the two short ones all the same.
TEST(AnalyzerDocumentModel, LoadViewSetsUpAndKeepsTheShortDateFormats) {
    const struct {
        DateFormat loaded;
        DateFormat kept;
        bool fails;
    } cases[] = {
        {DateFormat::doyLong, DateFormat::dayMonthShort, false},
        {DateFormat::doyShort, DateFormat::doyShort, false},
        {DateFormat::dayMonthLong, DateFormat::dayMonthShort, true},
        {DateFormat::dayMonthShort, DateFormat::dayMonthShort, true},
    };
    for (const auto& c : cases) {
        auto document = CorvaleDocument::makeNew();
        AnalyzerDocumentModel model(document, PreferenceManager::shared());
        TestLog::LogCapture log({"AnalyzerDocumentModel"}, spdlog::level::debug);
        // Starts as true, so the check below passes only if the set-up really ran, and ran off the
        // GUI thread. It is atomic because the worker writes it.
        std::atomic<bool> onGuiThread = true;
        model.setSetUp([&](const std::shared_ptr<Project>&, const SpiceMetaKernels&) {
            onGuiThread = QThread::currentThread() == qApp->thread();
            if (c.fails) throw std::runtime_error("no spectrometer");
        });
        const auto project = document->project();
        project->projectDateFormat.write(c.loaded);
        // Two levels: the optional tells whether the callback has come, the exception pointer
        // inside it whether the set-up failed. Success is a null pointer, so the outer level alone
        // ends the wait.
        std::optional<std::exception_ptr> result;
        model.loadView(project, {}, [&](std::exception_ptr error) { result = error; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(onGuiThread);
        EXPECT_EQ(bool(*result), c.fails);
        EXPECT_EQ(project->projectDateFormat.read(), c.kept);
        // Expected in the failing cases too: the log line tells that loading ended, not that it
        // succeeded.
        EXPECT_NE(log.text().find("Loaded view for project " + project->id.read().uuidString()), std::string::npos);
    }
}

TEST(AnalyzerDocumentModel, IsShowingOnlyItsOwnProject) {
    auto document = CorvaleDocument::makeNew();
    const AnalyzerDocumentModel model(document, PreferenceManager::shared());
    auto other = std::make_shared<Project>();
    EXPECT_FALSE(model.isShowing(std::nullopt));
    EXPECT_FALSE(model.isShowing(ProjectEntity::make(other)));
    EXPECT_TRUE(model.isShowing(ProjectEntity::make(document->project())));
}

TEST(AnalyzerDocumentModel, TheSideBarFlagAnnouncesEachChange) {
    AnalyzerDocumentModel model(CorvaleDocument::makeNew(), PreferenceManager::shared());
    QSignalSpy changes(&model, &AnalyzerDocumentModel::sideBarVisibleChanged);
    model.setSideBarVisible(true);
    model.setSideBarVisible(true);
    model.setSideBarVisible(false);
    // Three calls but two signals: hidden to shown, nothing for the repeated true, then shown to
    // hidden.
    EXPECT_EQ(changes.count(), 2);
}

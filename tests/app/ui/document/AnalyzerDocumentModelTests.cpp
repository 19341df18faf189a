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
#include "app/ui/document/NavigationViewModel.hpp"

using namespace Corvale;

TEST(AnalyzerDocumentModel, ANewModelHasTheSideBarHiddenAndDarkModeFromThePlotTheme) {
    for (const auto theme : {DataPlot::PlotTheme::black, DataPlot::PlotTheme::white, DataPlot::PlotTheme::print}) {
        PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
        preferences.setProjectPlotTheme(theme);
        const AnalyzerDocumentModel model(CorvaleDocument::makeNew(), preferences);
        EXPECT_FALSE(model.isSideBarVisible());
        EXPECT_EQ(model.windowTitle(), "");
        EXPECT_FALSE(model.alert);
        EXPECT_FALSE(model.presentAlert);
        EXPECT_FALSE(model.isProcessing);
        EXPECT_EQ(model.progressFraction, 0.0);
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
        std::atomic<bool> onGuiThread = true;
        model.setSetUp([&](const std::shared_ptr<Project>&, const SpiceMetaKernels&) {
            onGuiThread = QThread::currentThread() == qApp->thread();
            if (c.fails) throw std::runtime_error("no spectrometer");
        });
        const auto project = document->project();
        project->projectDateFormat.write(c.loaded);
        std::optional<std::exception_ptr> result;
        model.loadView(project, {}, [&](std::exception_ptr error) { result = error; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(onGuiThread);
        EXPECT_EQ(bool(*result), c.fails);
        EXPECT_EQ(project->projectDateFormat.read(), c.kept);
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
    EXPECT_EQ(changes.count(), 2);
}

// The monitor sees every key press of the application while it is installed,
// and only then; a consumed key reaches no widget.
TEST(NavigationViewModel, TheKeyDownMonitorRunsWhileItsWindowIsShown) {
    NavigationViewModel model;
    model.stopKeyDownMonitor();
    EXPECT_FALSE(model.keyDownEventMonitor());

    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    int f12 = 0, reachedWidget = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++count;
            return false;
        }
    } counter(reachedWidget);
    window.installEventFilter(&counter);
    model.monitorWhileShown(&window, [&](QKeyEvent& key) {
        if (key.key() != Qt::Key_F12) return true;
        ++f12;
        return false;
    });
    EXPECT_FALSE(model.keyDownEventMonitor()) << "not before the window is shown";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(model.keyDownEventMonitor());
    QTest::keyClick(&window, Qt::Key_F12);
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(f12, 1);
    EXPECT_EQ(reachedWidget, 1) << "F12 is consumed, A passes on";
    window.hide();
    EXPECT_FALSE(model.keyDownEventMonitor());
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(f12, 1);

    // A second start replaces the first monitor.
    int first = 0, second = 0;
    model.startKeyDownMonitor([&](QKeyEvent&) { return ++first, true; });
    model.startKeyDownMonitor([&](QKeyEvent&) { return ++second, true; });
    QTest::keyClick(&window, Qt::Key_B);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    model.stopKeyDownMonitor();
    EXPECT_FALSE(model.keyDownEventMonitor());
}

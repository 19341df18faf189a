/*
 * Drives WaveformsViewModel through event selection, plot building, project statuses, stored
 * preferences and PDF export. A selection waits out a debounce, then a builder function makes the
 * plot data and signals report the outcome, so the tests let the event loop run, through waitFor
 * or a QSignalSpy, before they check results. Tests swap in their own builder with setPlotBuilder
 * to make a build trivial, hold it back or let it throw. Exporting needs a plot view on screen,
 * which ShownPlot supplies. Settings are reset before each test because the model writes its
 * choices to shared preferences.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>
#include <memory>

#include "../../SampleImport.hpp"
#include "WaveformsFixtures.hpp"
#include "app/ui/waveforms/WaveformsPlotView.hpp"
#include "app/ui/waveforms/WaveformsViewModel.hpp"

using namespace Corvale;

namespace {

struct WaveformsViewModelTest : ::testing::Test {
    void SetUp() override { WaveformsFixtures::resetSettings(); }

    // A model of a project of `count` events with its list loaded.
    std::unique_ptr<WaveformsViewModel> loaded(size_t count) {
        auto model = std::make_unique<WaveformsViewModel>(WaveformsFixtures::project(count));
        // An empty plot keeps builds trivial. It is set before loadEvents because loading selects
        // an event and leads to a first plot without any call to selectEvent.
        model->setPlotBuilder([](const WaveformsPlotModel&) { return WaveformsPlotData{}; });
        model->loadEvents();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(WaveformsFixtures::waitFor([&] { return !model->isLoading(); }));
        return model;
    }
    // No selection reads as 99, beyond every index these small projects have, so comparing it with
    // an expected index fails plainly.
    static size_t selected(const WaveformsViewModel& model) { return model.selectedIndex().value_or(99); }
};

} // namespace

TEST_F(WaveformsViewModelTest, AProjectWithoutSpectraSelectsNothingAndAsksForNoPlot) {
    auto model = loaded(0);
    EXPECT_TRUE(model->events().empty());
    EXPECT_FALSE(model->selectedEventID());
    EXPECT_FALSE(model->selectedEvent());
    EXPECT_FALSE(model->hasPendingPlotRequest());
    EXPECT_FALSE(model->plotData());
    // Stepping returns the new position, and with no events it still returns the end it was
    // heading for: 0.0 backwards, 1.0 forwards.
    EXPECT_EQ(model->selectPreviousEvent(), 0.0);
    EXPECT_EQ(model->selectNextEvent(), 1.0);
    model->selectEvent(0.5);
    EXPECT_FALSE(model->selectedEvent());
    EXPECT_EQ(model->title(), "Run_2031_045: Event Waveforms");
    EXPECT_EQ(model->pdfFileName(), "Run_2031_045_event");
}

TEST_F(WaveformsViewModelTest, StepsAndSeeksThroughTheEvents) {
    // With a single event, index / (count - 1) has no value, so steps report 0.0 or 1.0 while the
    // index stays 0, and every position leads to that one event.
    auto one = loaded(1);
    EXPECT_EQ(one->selectPreviousEvent(), 0.0);
    EXPECT_EQ(one->selectNextEvent(), 1.0);
    EXPECT_EQ(selected(*one), 0u);
    for (double p : {0.0, 0.3, 1.0}) {
        one->selectEvent(p);
        EXPECT_EQ(selected(*one), 0u);
    }

    auto five = loaded(5);
    ASSERT_EQ(five->events().size(), 5u);
    EXPECT_EQ(five->events()[3].spectrum->nr(), 4) << "in the project's order";
    // Positions run from 0 to 1 over count - 1 intervals: 0.5 * 4 gives index 2, and the step to
    // index 3 returns 3 / 4 = 0.75.
    five->selectEvent(0.5);
    EXPECT_EQ(selected(*five), 2u);
    EXPECT_EQ(five->selectNextEvent(), 0.75);
    EXPECT_EQ(selected(*five), 3u);
    EXPECT_EQ(five->selectPreviousEvent(), 0.5);
    EXPECT_EQ(selected(*five), 2u);
    EXPECT_EQ(five->pdfFileName(), "Run_2031_045_event3");

    auto four = loaded(4);
    // The nearest event wins, halves rounding up: with four events 0.5 * 3 = 1.5 gives 2, 0.16 * 3
    // = 0.48 gives 0 and 0.17 * 3 = 0.51 gives 1. Positions outside 0 to 1 are clamped to the
    // ends, and a position that is not a number selects the first event.
    const std::pair<double, size_t> positions[] = {{0.5, 2},  {0.0, 0}, {1.0, 3},   {0.16, 0}, {0.17, 1},
                                                   {1.2, 3},  {-0.3, 0}, {std::nan(""), 0}};
    for (const auto& [position, index] : positions) {
        four->selectEvent(position);
        EXPECT_EQ(selected(*four), index) << position;
        EXPECT_EQ(four->selectedEvent()->id(), four->events()[index].id());
    }
}

TEST_F(WaveformsViewModelTest, RequestsWithinTheDebounceBuildOnlyTheLast) {
    auto model = loaded(5);
    // The plot that follows loading must be finished first, or its build would be counted among
    // those started below.
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model->plotData().has_value(); }));
    std::vector<Support::UUID> started;
    QObject::connect(model.get(), &WaveformsViewModel::plotBuildStarted, [&](const Support::UUID& id) { started.push_back(id); });
    QSignalSpy shown(model.get(), &WaveformsViewModel::plotDataChanged);
    // No event loop runs between them, so the timer cannot fire in between.
    model->selectEvent(0.25);
    // The selection moves at once, from index 1 to 2 and then to 4, while the build waits for the
    // debounce; so the single build started is that of index 4.
    model->selectNextEvent();
    model->selectEvent(1.0);
    ASSERT_TRUE(shown.wait(WaveformsFixtures::patience));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], model->events()[4].spectrum->uuid());
}

TEST_F(WaveformsViewModelTest, ANewerRequestWinsOverASlowerOlderBuild) {
    auto model = loaded(2);
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model->plotData().has_value(); }));
    const auto firstSpectrum = model->events()[0].spectrum;
    std::vector<std::pair<Support::UUID, bool>> finished;
    QObject::connect(model.get(), &WaveformsViewModel::plotBuildFinished,
            [&](const Support::UUID& id, bool shownNow) { finished.emplace_back(id, shownNow); });
    // The first build waits until the test lets it go (also when the test fails early).
    struct Release {
        std::promise<void> promise;
        std::shared_future<void> future = promise.get_future().share();
        bool done = false;
        void operator()() {
            // A promise can be set only once and throws the second time, so the flag lets both the
            // explicit call and the destructor run.
            if (!std::exchange(done, true)) promise.set_value();
        }
        // Runs on an early return from a failed ASSERT too. As `release` is declared after the
        // model, it is destroyed first, so a build still waiting is let go before the model is
        // torn down.
        ~Release() { (*this)(); }
    };
    auto release = std::make_shared<Release>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The builder captures the future and not `release` itself; holding `release` would keep its
    // destructor from running while a build waits. The count is atomic because builds run off the
    // test's thread: a build blocked here on the GUI thread would stop the event loop that waitFor
    // depends on.
    model->setPlotBuilder([calls, released = release->future](const WaveformsPlotModel& m) {
        if ((*calls)++ == 0) released.wait();
        return m.plotData();
    });
    // Selecting the event that is already selected still asks for a new build, and this is the one
    // that gets held back.
    model->selectEvent(0.0);
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return calls->load() == 1; }));
    model->selectNextEvent();
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0], std::make_pair(model->events()[1].spectrum->uuid(), true));
    const auto newest = model->plotData()->id;
    (*release)();
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished[1], std::make_pair(firstSpectrum->uuid(), false)) << "the older build is dropped";
    EXPECT_EQ(model->plotData()->id, newest);
    EXPECT_FALSE(model->isProcessing());
    EXPECT_EQ(selected(*model), 1u);
}

TEST_F(WaveformsViewModelTest, ProjectStatusesAreDebouncedAndRepeatsDropped) {
    auto model = loaded(2);
    std::vector<std::pair<ProjectStatus::Case, bool>> delivered;
    QObject::connect(model.get(), &WaveformsViewModel::statusDelivered,
            [&](ProjectStatus::Case status, bool handled) { delivered.emplace_back(status, handled); });
    QSignalSpy loading(model.get(), &WaveformsViewModel::loadingChanged);
    auto& status = *model->project()->status;
    using Case = ProjectStatus::Case;
    status.send(ProjectStatus(Case::spectrometerDidChange));
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return delivered.size() == 1; }));
    status.send(ProjectStatus(Case::spectrometerDidChange));
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return delivered.size() == 2; }));
    // Will and did within the debounce: only the latter arrives.
    status.send(ProjectStatus(Case::packetDictionariesWillChange));
    status.send(ProjectStatus(Case::packetDictionariesDidChange));
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return delivered.size() == 3; }));
    // The flag tells whether the status was acted on: a repeat of the last one is delivered with
    // false. The "will" status never arrives because the "did" status replaces it within the
    // debounce, which is also why loading never changes.
    const std::vector<std::pair<Case, bool>> expected{
        {Case::spectrometerDidChange, true}, {Case::spectrometerDidChange, false},
        {Case::packetDictionariesDidChange, true}};
    EXPECT_EQ(delivered, expected);
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(loading.count(), 0);
    // Sent from another thread: still handled on the GUI thread.
    std::thread([&] { status.send(ProjectStatus(Case::packetDictionariesWillChange)); }).join();
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model->isLoading(); }));
}

TEST_F(WaveformsViewModelTest, DarkModeAndOverlaySwitchesAreStoredAndReplot) {
    auto& preferences = PreferenceManager::shared();
    // Set before the model exists, because its constructor reads the theme and writes white back
    // in place of print.
    preferences.set(Preferences::projectPlotTheme, DataPlot::PlotTheme::print);
    auto model = loaded(2);
    EXPECT_FALSE(model->darkMode());
    EXPECT_EQ(preferences.get(Preferences::projectPlotTheme), DataPlot::PlotTheme::white) << "print becomes white";
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model->plotData().has_value(); }));
    // Hands back only the theme it was given, so the plot data shows which theme the build ran
    // with.
    model->setPlotBuilder([](const WaveformsPlotModel& m) {
        WaveformsPlotData data;
        data.theme = m.theme();
        return data;
    });
    model->setDarkMode(true);
    EXPECT_EQ(preferences.get(Preferences::projectPlotTheme), DataPlot::PlotTheme::black);
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model->plotData()->theme == DataPlot::PlotTheme::black; }));
    model->setShowingProcessedEvents(false);
    EXPECT_FALSE(preferences.get(Preferences::waveformsViewerIsShowingProcessedEvents));
    EXPECT_TRUE(model->hasPendingPlotRequest());
}

namespace {

// A model whose plot view is on screen with its first event drawn.
struct ShownPlot {
    std::unique_ptr<WaveformsViewModel> model;
    // Declared after the model it refers to, so it is destroyed before it. The constructor does
    // not wait for drawing: callers wait for plotData themselves.
    std::unique_ptr<WaveformsPlotView> view;
    explicit ShownPlot(size_t count) {
        model = std::make_unique<WaveformsViewModel>(WaveformsFixtures::project(count));
        view = std::make_unique<WaveformsPlotView>(*model);
        view->resize(700, 500);
        model->loadEvents();
        view->show();
    }
};

QString pdfinfo(const QString& path) {
    QProcess process;
    process.start("pdfinfo", {path});
    // Waits without a time limit. If the program cannot be started the output is empty, and the
    // caller's page check fails.
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST_F(WaveformsViewModelTest, ExportsTheSelectedEventsPlotAsOnePage) {
    QTemporaryDir directory;
    const QString path = directory.filePath("Run_event1.pdf");
    WaveformsViewModel early(WaveformsFixtures::project(1));
    early.exportPDF(path);
    EXPECT_FALSE(QFile::exists(path)) << "no plot on screen yet";

    ShownPlot shown(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.view.get(), WaveformsFixtures::patience));
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return shown.model->plotData().has_value(); }));
    ASSERT_EQ(shown.model->plotData()->plotData.size(), 6u);
    QSignalSpy finished(shown.model.get(), &WaveformsViewModel::exportFinished);
    shown.model->exportPDF(path);
    ASSERT_TRUE(finished.wait(WaveformsFixtures::patience));
    EXPECT_TRUE(finished[0][1].toBool());
    const QString info = pdfinfo(path);
    // The newline in the pattern keeps counts such as 10 or 12 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_FALSE(shown.model->alert());
}

TEST_F(WaveformsViewModelTest, AnExportWhoseBuildFailsAlerts) {
    QTemporaryDir directory;
    const QString path = directory.filePath("failed.pdf");
    ShownPlot shown(1);
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return shown.model->plotData().has_value(); }));
    // An exception thrown by the builder does not leave exportPDF: it ends the export with false,
    // and its text becomes the alert's message.
    shown.model->setPlotBuilder([](const WaveformsPlotModel&) -> WaveformsPlotData {
        throw std::runtime_error("no waveform");
    });
    QSignalSpy finished(shown.model.get(), &WaveformsViewModel::exportFinished);
    shown.model->exportPDF(path);
    ASSERT_TRUE(finished.wait(WaveformsFixtures::patience));
    EXPECT_FALSE(finished[0][1].toBool());
    ASSERT_TRUE(shown.model->alert());
    EXPECT_EQ(shown.model->alert()->title, "Failed to write PDF");
    EXPECT_EQ(shown.model->alert()->message, "no waveform");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(shown.model->isProcessing());

    // A file that cannot be written alerts the same way.
    shown.model->clearAlert();
    shown.model->setPlotBuilder([](const WaveformsPlotModel& m) { return m.plotData(); });
    shown.model->exportPDF(directory.filePath("missing/folder/x.pdf"));
    // The spy keeps the first export's signal, so this waits for a further one. The plot builds
    // properly this time, and it is the missing folder that makes writing fail.
    ASSERT_TRUE(finished.wait(WaveformsFixtures::patience));
    ASSERT_TRUE(shown.model->alert());
    EXPECT_EQ(shown.model->alert()->title, "Failed to write PDF");
}

TEST_F(WaveformsViewModelTest, ProcessingLastsWhileAnExportOrTheNewestPlotIsBuilt) {
    QTemporaryDir directory;
    ShownPlot shown(2);
    auto& model = *shown.model;
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return model.plotData().has_value(); }));
    // The export (drawn on white) waits until the test lets it go; the plots on screen (dark) do not.
    auto release = std::make_shared<std::promise<void>>();
    auto released = release->get_future().share();
    auto exporting = std::make_shared<std::atomic<bool>>(false);
    // The theme tells the two kinds of build apart, since an export is drawn on white even while
    // the screen is dark. This relies on the reset settings giving dark mode; in light mode the
    // screen's builds would block here as well.
    model.setPlotBuilder([released, exporting](const WaveformsPlotModel& m) {
        if (m.theme() == DataPlot::PlotTheme::white) {
            *exporting = true;
            released.wait();
        }
        return m.plotData();
    });
    struct Releaser {
        std::shared_ptr<std::promise<void>> promise;
        bool done = false;
        void operator()() {
            if (!std::exchange(done, true)) promise->set_value();
        }
        // Lets the export go when an ASSERT ends the test early, before `shown`, declared earlier,
        // is destroyed.
        ~Releaser() { (*this)(); }
    } releaser{release};
    QSignalSpy exported(&model, &WaveformsViewModel::exportFinished);
    QSignalSpy plotted(&model, &WaveformsViewModel::plotBuildFinished);
    model.exportPDF(directory.filePath("event.pdf"));
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return exporting->load(); }));
    EXPECT_TRUE(model.isProcessing());
    model.selectNextEvent();
    // The newer plot finishes while the export is still held, so the two builds overlap and
    // finishing one must not clear the processing state of the other.
    ASSERT_TRUE(plotted.wait(WaveformsFixtures::patience));
    EXPECT_TRUE(model.isProcessing()) << "the export is still being built";
    releaser();
    ASSERT_TRUE(exported.wait(WaveformsFixtures::patience));
    EXPECT_TRUE(exported[0][1].toBool());
    EXPECT_FALSE(model.isProcessing());
}

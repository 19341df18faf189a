/*
 * Checks the waveforms window from the outside, with real widgets, and its sidebar both inside a
 * WaveformsView and alone. The fixture's loaded() fills a document, adds it to the application
 * model and registers its TimeSetup under the project's id. ViewerWindows then makes the window's
 * content through the factory set for the waveforms kind, so the factory has to be set before a
 * window is opened. Clicks, slider moves and menu actions are followed into the view model, and
 * sidebar rows are read back as pairs of label and value.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QSplitter>
#include <QTest>

#include "../../SampleImport.hpp"
#include "InstrumentValue/InstrumentValue.hpp"
#include "WaveformsFixtures.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"
#include "app/ui/waveforms/WaveformsControlBarView.hpp"
#include "app/ui/waveforms/WaveformsEventSelectionView.hpp"
#include "app/ui/waveforms/WaveformsSidebarView.hpp"
#include "app/ui/waveforms/WaveformsView.hpp"
#include "app/ui/waveforms/WaveformsViewModel.hpp"
#include "app/ui/waveforms/WaveformsWindow.hpp"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

using namespace Corvale;

namespace {

struct WaveformsWindowTest : ::testing::Test {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    // Built from the notification center, so the center has to stay declared above it: members are
    // made in order and destroyed in reverse.
    CorvaleAppModel model{*center};
    WindowRegistry registry;

    void SetUp() override { WaveformsFixtures::resetSettings(); }

    // A document of `count` events whose window has loaded it.
    std::shared_ptr<CorvaleDocument> loaded(const std::string& name, size_t count, const std::string& family = "TAVO") {
        auto document = CorvaleDocument::makeNew();
        WaveformsFixtures::fill(*document->project(), count, name, family);
        model.addDocument(document);
        // The entry is stored before timeSetupChanged is emitted, so that listeners find it when
        // they look the project up.
        model.timeSetup[document->project()->id.read()] = std::make_shared<TimeSetup>(document->project());
        emit model.timeSetupChanged();
        return document;
    }
    // Null when the content is of another type, so callers check the result before using it.
    static WaveformsView* view(ViewerWindow& window) { return dynamic_cast<WaveformsView*>(window.content()); }
    // Leaves out dividers, which are rows with an empty label, so the first entry is the first
    // real row.
    static std::vector<QString> labels(const WaveformsSidebarView& sidebar) {
        std::vector<QString> result;
        for (const auto& [label, value] : sidebar.rows())
            if (!label.isEmpty()) result.push_back(label);
        return result;
    }
    static bool has(const std::vector<QString>& labels, const char* label) {
        return std::find(labels.begin(), labels.end(), QString(label)) != labels.end();
    }
};

} // namespace

TEST_F(WaveformsWindowTest, AWindowStaysOnItsDocumentWhenAnotherBecomesCurrent) {
    ViewerWindows viewers(model, registry);
    viewers.setContentFactory(WindowLocatorKind::waveforms, WaveformsWindow::content);
    const auto first = loaded("First", 3);
    const auto second = loaded("Second", 2);
    model.setCurrentDocument(first);
    // The window is tied to the project id in its locator and not to the current document.
    // QPointer does not own the window and turns null if it is deleted.
    QPointer<ViewerWindow> window = viewers.open(WaveformsWindowLocator(first->project()->id.read()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, WaveformsFixtures::patience));
    WaveformsView* shown = view(*window);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WaveformsFixtures::waitFor(
        [&] { return !shown->model().isLoading() && shown->model().events().size() == 3; }));
    EXPECT_EQ(window->windowTitle(), "First: Event Waveforms");

    model.setCurrentDocument(second);
    EXPECT_EQ(view(*window), shown) << "the content is not made anew";
    EXPECT_EQ(shown->model().project(), first->project());
    EXPECT_EQ(window->windowTitle(), "First: Event Waveforms");
    EXPECT_EQ(shown->model().events().size(), 3u);

    // As a user steps and plots.
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return shown->model().plotData().has_value(); }));
    auto* selection = shown->eventSelection();
    EXPECT_EQ(selection->maximumLabel()->text(), "3");
    // Three events span two intervals, so index 1 lies at 1 / 2 = 0.5 and the slider at half its
    // steps. Moving the slider to its last step selects index 2, so control and model follow each
    // other both ways.
    QTest::mouseClick(selection->nextButton(), Qt::LeftButton);
    EXPECT_EQ(shown->model().selectedIndex(), 1u);
    EXPECT_EQ(selection->position(), 0.5);
    EXPECT_EQ(selection->slider()->value(), WaveformsEventSelectionView::sliderSteps / 2);
    selection->slider()->setValue(WaveformsEventSelectionView::sliderSteps);
    EXPECT_EQ(shown->model().selectedIndex(), 2u);
    // The plot for the last selection has to settle before the switches are tried. Plot data alone
    // does not show this, as an older plot stays in place during the debounce and the build.
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] {
        return shown->model().plotData() && !shown->model().isProcessing() && !shown->model().hasPendingPlotRequest();
    }));

    // The context menu's switch and the control bar's.
    std::unique_ptr<QMenu> menu(shown->makeContextMenu(nullptr));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Processed Events");
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Export as PDF...");
    actions[0]->trigger();
    EXPECT_FALSE(shown->model().isShowingProcessedEvents());
    EXPECT_FALSE(shown->sidebar()->isVisible());
    QTest::mouseClick(shown->controlBar()->sidebarButton(), Qt::LeftButton);
    EXPECT_TRUE(shown->model().showSidebar());
    EXPECT_TRUE(shown->sidebar()->isVisible());
    EXPECT_EQ(shown->controlBar()->darkModeButton()->property("symbol").toString(), "sun.max");
    // A disabled widget ignores clicks. The overlay switch above has asked for a new plot, so the
    // test waits until the bar accepts input.
    ASSERT_TRUE(WaveformsFixtures::waitFor([&] { return shown->controlBar()->isEnabled(); }));
    QTest::mouseClick(shown->controlBar()->darkModeButton(), Qt::LeftButton);
    EXPECT_FALSE(shown->model().darkMode());
    EXPECT_EQ(shown->controlBar()->darkModeButton()->property("symbol").toString(), "moon.stars");
}

TEST_F(WaveformsWindowTest, SidebarRowsFollowTheInstrument) {
    struct Case {
        const char* family;
        bool aid, polarity, triggers;
    };
    // The rows depend on the instrument family: TAVO shows them all, RUMA has no polarity, and QOR
    // lacks the AID, polarity and trigger rows. The labels in the last loop below are expected for
    // all three.
    const Case cases[] = {{"TAVO", true, true, true}, {"RUMA", true, false, true}, {"QOR", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const auto document = loaded(c.family, 1, c.family);
        WaveformsView view(document->project(), model.timeSetup[document->project()->id.read()]);
        view.model().setShowSidebar(true);
        view.show();
        ASSERT_TRUE(WaveformsFixtures::waitFor(
            [&] { return !view.model().isLoading() && view.model().selectedEvent().has_value(); }));
        const auto rows = labels(*view.sidebar());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), "Event #:");
        EXPECT_EQ(has(rows, "AID:"), c.aid);
        EXPECT_EQ(has(rows, "Polarity:"), c.polarity);
        for (const char* label : {"TOF Blocks:", "CSA Blocks:", "Trigger ID:", "TOF L Trigger:", "TOF M Trigger:",
                                  "TOF H Trigger:"})
            EXPECT_EQ(has(rows, label), c.triggers) << label;
        for (const char* label : {"Instr. Clock:", "UTC:", "Detector:", "Target:", "Reflectron:", "Packets:"})
            EXPECT_TRUE(has(rows, label)) << label;
        const auto all = view.sidebar()->rows();
        EXPECT_EQ(all.front(), std::make_pair(QString(), QString())) << "a divider first";
        EXPECT_EQ(all.back(), std::make_pair(QString(), QString())) << "and last";
        // Row 0 is the divider, so the event's number stands in row 1.
        EXPECT_EQ(all[1].second, "1");
        const auto event = *view.model().selectedEvent();
        // The clock is shown with four decimals and its unit, so the expected text is built with
        // the same format.
        const auto clock = QString::asprintf("%.4fs", event.spectrum->instrumentTime());
        EXPECT_TRUE(std::find(all.begin(), all.end(), std::make_pair(QString("Instr. Clock:"), clock)) != all.end());
        if (c.polarity) {
            const bool positive = event.spectrum->polarity() == Support::Polarity::positive;
            EXPECT_TRUE(std::find(all.begin(), all.end(),
                                  std::make_pair(QString("Polarity:"), QString(positive ? "Cation" : "Anion"))) !=
                        all.end());
        }
    }
    // No event: two dividers alone.
    WaveformsSidebarView empty(nullptr);
    EXPECT_EQ(empty.rows().size(), 2u);
}

// The event's UTC follows the document's date format, whichever window toggles it.
TEST_F(WaveformsWindowTest, TheSidebarsUTCFollowsTheDocumentsDateFormat) {
    const auto document = loaded("Dates", 1);
    const auto project = document->project();
    const auto timeSetup = model.timeSetup[project->id.read()];
    WaveformsSidebarView sidebar(timeSetup);
    Event event(project->spectra.read().front(), project);
    // Dates count seconds from the start of 2001, so 86400 is one day later: day 002 in the
    // day-of-year format, January 2 in the calendar format.
    event.eventDate = Support::Date(86400.0); // 2001-01-02T00:00:00Z
    sidebar.setEvent(event);
    // Reads the rows afresh on each call. setEvent is not called again, so any change in the text
    // comes from the shared TimeSetup.
    const auto utc = [&] {
        for (const auto& [label, value] : sidebar.rows())
            if (label == "UTC:") return value;
        return QString("no row");
    };
    EXPECT_EQ(utc(), "2001-002/00:00:00");
    timeSetup->toggleDateFormat();
    EXPECT_EQ(utc(), "2001-01-02T00:00:00");
    // The zone adds an hour to midnight, giving 01:00:00, and the calendar format chosen before is
    // kept.
    timeSetup->setTimeZone(InstrumentTimezone::met);
    EXPECT_EQ(utc(), "2001-01-02T01:00:00");
}

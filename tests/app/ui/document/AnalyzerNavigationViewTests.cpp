/*
 * Drives a document window's navigation view with its toolbar, packet window and side bar, and
 * checks that they follow the project, the time set-up and the preferences. The Window fixture
 * builds the models and the view over one project, and the tests trigger toolbar actions or change
 * a model and then read icons, labels and rows. Some effects are expected at once, while the side
 * bar's flag and slide, and changes from another thread, need the event loop to run first. The
 * preferences are one shared object for the whole process, so tests that depend on a setting write
 * or read it before they begin.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <thread>

#include "DocumentWindowFixtures.hpp"
#include "Support/core/concurrency/NotificationCenter.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/document/DataSetInspectorView.hpp"
#include "app/ui/document/InstrumentInspectorView.hpp"
#include "app/ui/document/SideBarView.hpp"
#include "app/ui/document/SpiceInspectorView.hpp"
#include "app/ui/packetdata/AnalyzerPacketDataView.hpp"
#include "app/ui/packetdata/AnalyzerParametersView.hpp"
#include "app/ui/packetdata/AnalyzerSelectionBarView.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using namespace DocumentWindowFixtures;
using T = Shardmill::TavoPacketType;
using Inspectors = SideBarView::Inspectors;
using Rows = std::vector<std::pair<QString, QString>>;

namespace {

// Whether an icon is drawn in a colour: its most opaque pixel has the
// colour, give or take the rounding and smoothing of its edges.
bool drawnIn(const QIcon& icon, const QColor& colour) {
    const auto image = icon.pixmap(QSize(20, 20)).toImage();
    // Starts fully transparent, so a blank icon leaves an alpha of 0 and matches no opaque colour.
    QColor found(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const auto c = image.pixelColor(x, y); c.alpha() > found.alpha()) found = c;
    // The colour channels may differ by 2 and alpha by 40, both inclusive: against an opaque
    // colour an alpha of 215 still passes and 214 does not.
    const auto near = [](int a, int b, int by) { return std::abs(a - b) <= by; };
    return near(found.red(), colour.red(), 2) && near(found.green(), colour.green(), 2) &&
           near(found.blue(), colour.blue(), 2) && near(found.alpha(), colour.alpha(), 40);
}

// A document window's navigation view over a project, as a new user sees it.
struct Window {
    // The order of these members matters. They are initialised from top to bottom and each uses
    // ones above it: the app model the centre, the time set-up the project, the view nearly all of
    // them. Destruction runs the other way, so the view goes before the models it refers to.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel app{*center};
    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup = std::make_shared<TimeSetup>(project);
    AnalyzerDocumentModel documentModel{CorvaleDocument::makeNew(), PreferenceManager::shared()};
    AnalyzerViewModel model{project, PreferenceManager::shared(), timeSetup};
    AnalyzerNavigationView view{project, documentModel, model, timeSetup, app};

    explicit Window(std::shared_ptr<Project> p) : project(std::move(p)) {
        // The packets are loaded into the model before the view is shown, so a test finds the
        // window filled from the start.
        model.updatePackets(*timeSetup);
        view.resize(1400, 700);
        view.show();
    }
    AnalyzerControlBarView& bar() { return *view.controlBar(); }
    QAction* control(const char* name) { return bar().control(name); }
    // Reads the symbol's name from a property of the action, so a test can compare names and need
    // not look at pixels.
    QString symbol(const char* name) { return control(name)->property("symbol").toString(); }
    // Waits for the flag's signal, because the action changes the flag only once the event loop
    // runs. The assertion leaves just this helper when it fails; the calling test goes on.
    void toggleSideBar() {
        QSignalSpy changed(&documentModel, &AnalyzerDocumentModel::sideBarVisibleChanged);
        control("sideBar")->trigger();
        ASSERT_TRUE(changed.wait());
    }
    // False without a side bar. Otherwise it waits for the end of the slide; if no signal comes,
    // because the slide was over before the spy existed, it is enough that nothing is sliding any
    // more.
    bool slidIn() {
        QSignalSpy shown(&view, &AnalyzerNavigationView::sideBarShown);
        return view.sideBar() && (shown.wait() || !view.isSliding());
    }
};

} // namespace

TEST(AnalyzerControlBarView, EnablesTheViewersByWhatTheProjectHolds) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<Project>()> project;
        // The expected state of each button. In the cases below, the packet list needs any packet,
        // events need log packets, commands and trends need status packets, and waveforms need a
        // spectrum. The catalog has two values, one for being visible and one for being enabled.
        bool packets, events, commands, trends, catalogShown, catalog, waveforms;
    } cases[] = {
        {"an empty list", [] { return tavoProject(0, T::status); }, false, false, false, false, true, false, false},
        {"a project that is not Tavo",
         [] { return tavoProject({{T::status}, {T::sciCatalog}}, "QOR"); }, true, false, true, true, false, true, false},
        {"status packets without log packets", [] { return tavoProject(3, T::status); }, true, false, true, true, true,
         false, false},
        {"log and catalog packets, and a spectrum",
         [] {
             auto project = tavoProject({{T::evtlog}, {T::catalogList}});
             project->spectra.write({Events::Spectrum::make()});
             return project;
         },
         true, true, false, false, true, true, true},
    };
    for (const auto& c : cases) {
        // Adds the case's name to each failure message, since the assertions are the same for all
        // cases.
        SCOPED_TRACE(c.name);
        Window w(c.project());
        EXPECT_EQ(w.control("packetsList")->isEnabled(), c.packets);
        EXPECT_EQ(w.control("instrumentEvents")->isEnabled(), c.events);
        EXPECT_EQ(w.control("commandHistory")->isEnabled(), c.commands);
        EXPECT_EQ(w.control("hkTrends")->isEnabled(), c.trends);
        EXPECT_EQ(w.control("catalog")->isVisible(), c.catalogShown);
        // The enabled state is compared only where the button is visible, so the catalog value of
        // the case that is not Tavo goes unread.
        if (c.catalogShown) {
            EXPECT_EQ(w.control("catalog")->isEnabled(), c.catalog);
        }
        EXPECT_EQ(w.control("waveforms")->isEnabled(), c.waveforms);
        // Shown, with no current document to act on.
        for (const char* always : {"projectDialog", "dateFormat", "plotTheme", "haldenUpload", "rawData", "sideBar"})
            EXPECT_TRUE(w.control(always)->isEnabled() && w.control(always)->isVisible()) << always;
        EXPECT_EQ(w.control("projectDialog")->toolTip(), "Presents the Project setup dialog.");
        EXPECT_EQ(w.control("packetsList")->toolTip(), "Packet List Viewer");
        EXPECT_EQ(w.control("haldenUpload")->toolTip(), "Opens upload to Halden database dialog");
    }
}

TEST(AnalyzerControlBarView, TogglesThemeDateFormatRawPanelAndSideBar) {
    Window w(tavoProject(2, T::status));
    auto& preferences = PreferenceManager::shared();
    for (const auto theme : {DataPlot::PlotTheme::print, DataPlot::PlotTheme::none}) {
        preferences.setProjectPlotTheme(theme);
        w.bar().refresh();
        // The symbol stands for what a press leads to: a moon while the theme is not black, a sun
        // once it is.
        EXPECT_EQ(w.symbol("plotTheme"), "moon.stars");
        w.control("plotTheme")->trigger();
        EXPECT_EQ(preferences.projectPlotTheme(), DataPlot::PlotTheme::black);
        EXPECT_EQ(w.symbol("plotTheme"), "sun.max");
    }
    // From black a press gives white and not the theme that was set before. Print therefore goes
    // to black and then to white, and does not come back by this button.
    w.control("plotTheme")->trigger();
    EXPECT_EQ(preferences.projectPlotTheme(), DataPlot::PlotTheme::white);

    w.timeSetup->setDateFormat(DateFormat::doyLong);
    w.bar().refresh();
    EXPECT_EQ(w.symbol("dateFormat"), "calendar.circle.fill");
    w.control("dateFormat")->trigger();
    // The long day-of-year format goes straight to the short day-and-month one, and the filled
    // calendar, which marks day-of-year, becomes the plain one.
    EXPECT_EQ(w.timeSetup->dateFormat(), DateFormat::dayMonthShort);
    EXPECT_EQ(w.symbol("dateFormat"), "calendar.circle");

    // The setting is shared and may have either value here, so the expectations are built from
    // what it is now.
    const bool raw = preferences.corvaleRawContentPanelIsShown();
    QSignalSpy announced(&w.model, &AnalyzerViewModel::changed);
    w.control("rawData")->trigger();
    EXPECT_EQ(preferences.corvaleRawContentPanelIsShown(), !raw);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(w.control("rawData")->isChecked(), !raw);
    // Drawn in the accent colour while on, else in the primary (raw panel) or secondary (side bar) one.
    const auto palette = w.bar().palette();
    EXPECT_TRUE(drawnIn(w.control("rawData")->icon(), palette.color(!raw ? QPalette::Highlight : QPalette::WindowText)));
    EXPECT_TRUE(drawnIn(w.control("sideBar")->icon(), palette.color(QPalette::PlaceholderText)));
    w.documentModel.setSideBarVisible(true);
    EXPECT_TRUE(drawnIn(w.control("sideBar")->icon(), palette.color(QPalette::Highlight)));
    // Back to hidden before the next spy is attached, so that spy counts only the two presses
    // below.
    w.documentModel.setSideBarVisible(false);

    // Each press negates the flag once, later: two quick presses cancel.
    QSignalSpy changes(&w.documentModel, &AnalyzerDocumentModel::sideBarVisibleChanged);
    w.control("sideBar")->trigger();
    w.control("sideBar")->trigger();
    EXPECT_FALSE(w.documentModel.isSideBarVisible()) << "not at once";
    // Two signals show that each press reads the flag when it is carried out: false to true, then
    // true to false. Had both presses taken the value at the time of the click, both would set
    // true, and the second would announce nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }));
    EXPECT_FALSE(w.documentModel.isSideBarVisible());
}

// Another window of the document (the packet list) toggles the same date
// format: the toolbar and the packet panel's UTC time show it at once, while
// this window is not even active.
TEST(AnalyzerControlBarView, ShowsTheDateFormatAnotherWindowChanged) {
    auto project = tavoProject(2, T::status);
    // Written before the window is made, so its TimeSetup is built from a project that already has
    // the epoch.
    project->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(946684800)); // 2000-01-01
    Window w(project);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.model.selectPacket(int64_t(1));
    const auto* panel = w.view.packetDataView()->parametersView();
    // The packet lies 1001 s after the epoch: 16 minutes are 960 s, plus 41 s. Day 001 is 1
    // January, so the other format shows the same moment as 2000-01-01.
    EXPECT_EQ(panel->value(1, ""), "2000-001/00:16:41");
    // Changes the shared TimeSetup directly, as the other window would. No refresh() and no wait
    // follow, so the toolbar and the panel must react to the change within the call.
    w.timeSetup->toggleDateFormat();
    EXPECT_EQ(w.symbol("dateFormat"), "calendar.circle");
    EXPECT_EQ(panel->value(1, ""), "2000-01-01T00:16:41");
    w.timeSetup->toggleDateFormat();
    EXPECT_EQ(w.symbol("dateFormat"), "calendar.circle.fill");
    EXPECT_EQ(panel->value(1, ""), "2000-001/00:16:41");
}

TEST(AnalyzerNavigationView, TheSideBarSlidesInBesideThePacketWindowAndStartsOnTheDataSet) {
    Window w(tavoProject(5, T::status));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.view));
    EXPECT_FALSE(w.view.sideBar());
    EXPECT_GE(w.view.packetWindow()->width(), AnalyzerNavigationView::packetWindowMinimumWidth);
    // Kept to compare at the end: the packet window must still be the same object after the side
    // bar has come, gone and come back.
    auto* packetWindow = w.view.packetWindow();
    w.model.selectPacket(int64_t(3));

    w.toggleSideBar();
    // The widths are measured only after the slide has ended, as they are not final while it runs.
    ASSERT_TRUE(w.slidIn());
    auto* sideBar = w.view.sideBar();
    EXPECT_GE(sideBar->width(), AnalyzerNavigationView::sideBarMinimumWidth);
    EXPECT_LE(sideBar->width(), AnalyzerNavigationView::sideBarWidth);
    EXPECT_GE(w.view.packetWindow()->width(), AnalyzerNavigationView::packetWindowMinimumWidth);
    EXPECT_EQ(sideBar->selectedTab(), Inspectors::dataSet);
    EXPECT_TRUE(qobject_cast<DataSetInspectorView*>(sideBar->currentInspector()));
    EXPECT_TRUE(w.control("sideBar")->isChecked());

    // A tapped button shows its inspector in the accent colour, the others in the secondary one.
    QTest::mouseClick(sideBar->button(Inspectors::instrument), Qt::LeftButton);
    EXPECT_EQ(sideBar->selectedTab(), Inspectors::instrument);
    EXPECT_TRUE(qobject_cast<InstrumentInspectorView*>(sideBar->currentInspector()));
    // Goes through all the buttons and not just the tapped one, so a button left in the accent
    // colour from an earlier choice would be found.
    for (const auto inspector : SideBarView::allInspectors) {
        const auto palette = sideBar->button(inspector)->palette();
        const auto colour =
            palette.color(inspector == Inspectors::instrument ? QPalette::Highlight : QPalette::PlaceholderText);
        EXPECT_EQ(palette.color(QPalette::ButtonText), colour);
        EXPECT_TRUE(drawnIn(sideBar->button(inspector)->icon(), colour));
    }
    // Leaves the side bar on a tab other than the first. If it were kept and merely hidden, it
    // would come back on this tab, and the check for the data set below would fail.
    sideBar->setSelectedTab(Inspectors::spice);

    // Hidden and shown again: a new side bar on the data set; the packet window and its selection stay.
    w.toggleSideBar();
    QSignalSpy hidden(&w.view, &AnalyzerNavigationView::sideBarHidden);
    // The spy is attached after the flag has changed, so the hiding has to end later than that
    // change for the signal to be caught.
    ASSERT_TRUE(hidden.wait());
    EXPECT_FALSE(w.view.sideBar());
    w.toggleSideBar();
    ASSERT_TRUE(w.slidIn());
    EXPECT_EQ(w.view.sideBar()->selectedTab(), Inspectors::dataSet);
    EXPECT_EQ(w.view.packetWindow(), packetWindow);
    EXPECT_EQ(w.model.selectedPosition(), 3u);
    EXPECT_EQ(w.view.packetDataView()->parametersView()->value(0, "Sequence Count"),
              QString::fromStdString(w.model.selectedPacket()->sequenceCountString));
    EXPECT_EQ(w.view.navigationTitle(), "");
}

TEST(AnalyzerNavigationView, ThePacketDataWindowAndTheModelShareTheSelection) {
    Window w(tavoProject(4, T::status));
    auto* bar = w.view.packetDataView()->selectionBar();
    EXPECT_EQ(bar->maximumLabel()->text(), "4");
    EXPECT_EQ(w.model.selectedPosition(), 0u);
    QSignalSpy selected(&w.model, &AnalyzerViewModel::selectionChanged);
    // The position is a fraction of the way from the first packet to the last: with four packets,
    // 2/3 of the last index 3 gives index 2.
    bar->setPosition(2.0 / 3);
    ASSERT_TRUE(selected.wait());
    EXPECT_EQ(w.model.selectedPosition(), 2u);
    // None of the four status packets passes this filter, so the bar must cope with an empty list:
    // a maximum of 0 and a position at the start.
    w.model.setPacketFilter(PacketFilter::reporting());
    EXPECT_EQ(bar->maximumLabel()->text(), "0");
    EXPECT_EQ(bar->position(), 0.0);
}

TEST(SideBarInspectors, ShowTheirRows) {
    auto project = tavoProject({{T::status}, {T::adp}, {T::status}});
    project->spectrometerFamily.write("TAVO");
    const DataSetInspectorView dataSet(project);
    const Rows packets{{"Total", "3"}, {"Health & Status", "2"}, {"Accountability Data", "1"}};
    const auto& rows = dataSet.shownRows();
    ASSERT_EQ(rows.size(), 7u);
    // The seven rows are four about the project file followed by these three. The total of 3 is
    // the two status packets and the one accountability packet made above.
    EXPECT_EQ(Rows(rows.begin() + 4, rows.end()), packets);
    EXPECT_EQ(rows[0], std::make_pair(QString("File"), QString("-")));
    EXPECT_EQ(dataSet.headings(), (std::vector<QString>{"Project File", "Packets"}));
    EXPECT_EQ(dataSet.dividerCount(), 2);

    const InstrumentInspectorView instrument(project);
    EXPECT_EQ(instrument.shownRows().size(), 3u) << "no clock epoch";
    EXPECT_EQ(instrument.headings(), std::vector<QString>{"Instrument"});
}

// The SPICE inspector follows the project while the side bar is shown; a
// set-up changed on another thread reaches it on the GUI thread.
TEST(SideBarInspectors, TheSpiceInspectorFollowsTheProjectWhileTheSideBarIsShown) {
    auto project = tavoProject(1, T::status);
    AnalyzerDocumentModel documentModel(CorvaleDocument::makeNew(), PreferenceManager::shared());
    documentModel.setSideBarVisible(true);
    // The kernel counter throws, which stands for kernels that cannot be counted. The view must
    // turn that into "-" rows and not let the exception out.
    SpiceInspectorView view(project, documentModel, [](Spice::SpiceKernelType) -> int {
        throw std::runtime_error("no kernels");
    });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.shownRows(), (Rows{{"Mission Phase", "Development"}, {"Spice Setup", "None"}, {"Spice Loaded", "No"}}));
    EXPECT_EQ(view.dividerCount(), 1);

    QSignalSpy updated(&view, &SpiceInspectorView::updated);
    std::atomic<bool> onGuiThread = false;
    // Connected without a receiver object, so the function runs in the thread that emits the
    // signal and records where that was. It starts as false, so the check also needs the signal to
    // have come.
    QObject::connect(&view, &SpiceInspectorView::updated, [&] { onGuiThread = QThread::currentThread() == qApp->thread(); });
    // The thread is joined before the wait begins, so send() has returned by then. The spy waits
    // for a signal that comes after wait() is called, so the update must be queued for the GUI
    // thread's event loop.
    std::thread([&] {
        project->spiceSetup->send(
            Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, std::filesystem::path("/k/run.tm")));
    }).join();
    ASSERT_TRUE(updated.wait());
    EXPECT_TRUE(onGuiThread);
    // With a meta kernel the "None" row gives way to the kernel's file name, without its folder,
    // and to three counts.
    EXPECT_EQ(view.shownRows(), (Rows{{"Mission Phase", "Development"},
                                      {"Spice Loaded", "No"},
                                      {"Meta Kernel", "run.tm"},
                                      {"SPK #", "-"},
                                      {"CK #", "-"},
                                      {"PCK #", "-"}}));
    EXPECT_EQ(view.dividerCount(), 2);

    // Hiding the side bar ends the subscription and showing it starts one again, both within the
    // call, as nothing waits in between.
    documentModel.setSideBarVisible(false);
    EXPECT_FALSE(view.model().isSubscribed());
    documentModel.setSideBarVisible(true);
    EXPECT_TRUE(view.model().isSubscribed());
}

// The plot theme and the raw panel are settings: a press in one document
// window shows in the toolbar of every other.
TEST(AnalyzerControlBarView, ShowsTheSettingsAnotherWindowWrote) {
    auto& preferences = PreferenceManager::shared();
    // Both settings get a known value before the windows are made, so the expected symbols do not
    // depend on the tests that ran earlier.
    preferences.setProjectPlotTheme(DataPlot::PlotTheme::black);
    preferences.setCorvaleRawContentPanelIsShown(false);
    // Each window has its own app model, time set-up and view model, so the change has to reach
    // the second one through the shared preferences.
    Window a(tavoProject(2, T::status));
    Window b(tavoProject(2, T::status));
    a.control("plotTheme")->trigger();
    // The press in the first window turned black into white, so the second window now offers the
    // moon.
    EXPECT_EQ(b.symbol("plotTheme"), "moon.stars");
    a.control("rawData")->trigger();
    EXPECT_TRUE(b.control("rawData")->isChecked());
    a.control("rawData")->trigger();
    EXPECT_FALSE(b.control("rawData")->isChecked());
}

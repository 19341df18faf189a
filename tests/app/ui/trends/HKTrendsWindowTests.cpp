/*
 * Tests the housekeeping trends window from its view model up to mouse clicks and exported files.
 * TrendsProject fills a project's caches with synthetic packets whose times and values are known,
 * so expected ranges, counts and look-ups can be worked out by hand. View model tests request a
 * build and wait for its signal; window tests wait until the plot data is there and processing has
 * ended, then act on the overlay, menus and fields. Builds and clicks take effect through the
 * event loop, so spies are set up before the action they observe and results are awaited rather
 * than read at once. Times on the plot's x axis are Julian days, while the fixtures count
 * instrument seconds.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include <atomic>
#include <latch>
#include <memory>
#include <set>

#include <qcustomplot.h>

#include "DataPlot/PlotbedView.hpp"
#include "Extraction/ExtractionFixtures.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/document/DocumentType.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/models/HKTrendsPlotViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/trends/CommandPopOverView.hpp"
#include "app/ui/trends/HKTrendsComposerDialogView.hpp"
#include "app/ui/trends/HKTrendsControlBarView.hpp"
#include "app/ui/trends/HKTrendsPlot.hpp"
#include "app/ui/trends/HKTrendsPlotView.hpp"
#include "app/ui/trends/HKTrendsView.hpp"
#include "app/ui/trends/HKTrendsViewModel.hpp"
#include "app/ui/trends/HKValuePopOverView.hpp"
#include "app/ui/trends/TrendRangeInteraction.hpp"
#include "spice/TimeConversions.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace Corvale;
using DataPlot::PlotRange;
using Shardmill::InstrumentType;

namespace {

// With the default 600 packets the data runs from 1000 s to 1599 s and the command at 1300 s lies
// inside. A fixture of 300 packets or fewer ends before the command, which some tests use to get
// plots without commands.
constexpr uint32_t firstSecond = 1000;
constexpr uint32_t commandSecond = 1300;

// A Tavo project with status packets each second from 1000 s on its clock
// (epoch 2001-01-01), one executed command at 1300 s, the housekeeping and
// command caches filled, and the first `selected` channels selected.
struct TrendsProject {
    std::shared_ptr<Project> project = std::make_shared<Project>();
    std::shared_ptr<TimeSetup> timeSetup;
    PreferenceManager preferences{std::make_shared<MemorySettingsStore>()};
    std::vector<HKChannel> channels;
    std::vector<Shardmill::PacketPointer> packets;

    // The order matters: the epoch and the data's time range are written before the TimeSetup is
    // made from the project, and each cache is configured before it loads the packets. The end
    // time is inclusive, so 600 packets end at 1599 s.
    explicit TrendsProject(int count = 600, size_t selected = 3) {
        const auto& d = ExtractionFixtures::tavo();
        project->spectrometerFamily.write("TAVO");
        project->instrumentClockEpoch.write(Support::Date(0.0));
        project->dataStartInstrumentTime.write(firstSecond);
        project->dataEndInstrumentTime.write(firstSecond + count - 1);
        timeSetup = std::make_shared<TimeSetup>(project);
        for (int i = 0; i < count; ++i) {
            ExtractionFixtures::Status s;
            s.sequenceCount = uint16_t(i);
            s.seconds = firstSecond + uint32_t(i);
            // Gives each ADC value its own sawtooth between 2000 and 2299. For packet i = 100, k =
            // 1 gives 2000 + 200 % 300 = 2200 and k = 2 gives 2000 + 300 % 300 = 2000, so channels
            // differ and their lines are not flat.
            for (size_t k = 0; k < s.adc.size(); ++k)
                s.adc[k] = uint16_t(2000 + (i * (k + 1)) % 300);
            packets.push_back(ExtractionFixtures::statusPacket(s));
        }
        ExtractionFixtures::EventMessage message;
        message.seconds = commandSecond;
        message.ticks = 0;
        packets.push_back(ExtractionFixtures::eventMessagePacket(message));
        channels = HKChannel::channels(InstrumentType::tavo, *d.content.find(Shardmill::TavoPacketType::status),
                                       d.types, d.converters);
        auto resources = std::make_shared<Resources>(Resources::Loaders{});
        resources->hkChannels.write(channels);
        project->resources.write(resources);
        project->hk->configure(InstrumentType::tavo, channels, d.content, d.types, d.states, d.converters);
        project->hk->load(packets, timeSetup.get(), 1);
        // The command cache gets a content dictionary with just the event message type, although
        // the packets loaded into it include the status packets too.
        PacketDecoder::ContentDictionary events;
        events.assign(Shardmill::TavoPacketType::evtmsg, *d.content.find(Shardmill::TavoPacketType::evtmsg));
        project->commands->configure(InstrumentType::tavo, d.commands, events, d.types, d.states);
        project->commands->load(packets);
        select(selected);
    }
    // Stores the keys of the first `count` channels in the preferences, from where the view model
    // takes its selection. A count beyond the channel list is cut to its length, and 0 stores an
    // empty selection.
    void select(size_t count) {
        std::vector<std::string> keys;
        for (size_t i = 0; i < count && i < channels.size(); ++i)
            keys.push_back(channels[i].key);
        preferences.setTrendsViewerSelectedChannelKeys(InstrumentType::tavo, keys);
    }
    // Converts instrument seconds to the Julian day used on the x axis, where one second is
    // 1/86400.
    double day(double instrumentSeconds) const { return *Spice::date2jd(Support::Date(instrumentSeconds)); }
};

// Waits for the model's next finished build.
bool built(HKTrendsViewModel& model, int count = 1) {
    // Counts from here on, so call this right after the request and before the event loop runs
    // again. A build whose signal came earlier is missed and the wait times out with false.
    QSignalSpy finished(&model, &HKTrendsViewModel::buildFinished);
    return QTest::qWaitFor([&] { return finished.count() >= count; });
}

// Shows the window and waits for its first plot.
bool shownWithPlot(HKTrendsView& view) {
    view.show();
    // Having plot data is not enough, since a further build may still be running; both conditions
    // must hold before a test reads the plot.
    return QTest::qWaitForWindowExposed(&view) &&
           QTest::qWaitFor([&] { return view.model().plotData() && !view.model().isProcessing(); });
}

// The point of the plot's overlay over instrument second `seconds` in panel
// `index`, halfway up the panel's y range.
QPoint overlayPoint(HKTrendsView& view, const TrendsProject& f, size_t index, double seconds) {
    // Panels and series share one index, so the same number picks the panel and the y range that
    // belongs to it.
    QCustomPlot* panel = view.plotView()->plot()->plotViews()[index];
    const auto& range = view.model().plotData()->plotData[index].yUserRange;
    // The cast to int cuts the position to whole pixels, so a click here hits a time slightly off
    // `seconds`. Tests that read the time back must allow for that.
    const QPoint inPanel(int(panel->axisRect()->axis(QCPAxis::atBottom)->coordToPixel(f.day(seconds))),
                         int(panel->axisRect()->axis(QCPAxis::atLeft)->coordToPixel((range.x0 + range.x1) / 2)));
    // Goes through global coordinates because the panel and the overlay are different widgets, and
    // the overlay is the one that gets the mouse events.
    return view.plotView()->overlay()->mapFromGlobal(panel->mapToGlobal(inPanel));
}

// Waits without a time limit. If the tool cannot be started, the result is an empty string, and
// the callers' checks for expected text then fail.
QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(-1)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(HKTrendsViewModel, DebouncesRequestsAndBuildsOneSeriesPerSelectedChannel) {
    TrendsProject f;
    HKTrendsViewModel model(f.project, f.preferences);
    // Before any build the range already covers the data: 600 packets one second apart span 1000 s
    // to 1599 s.
    EXPECT_EQ(model.plotRange(), PlotRange(f.day(firstSecond), f.day(firstSecond + 599)));
    EXPECT_EQ(model.channels().size(), f.channels.size());
    EXPECT_TRUE(model.channels()[0].isSelected);
    EXPECT_FALSE(model.channels()[5].isSelected);
    // The spies are created before the requests, as they count just what is emitted after that.
    QSignalSpy loads(&model, &HKTrendsViewModel::loadStarted);
    QSignalSpy processing(&model, &HKTrendsViewModel::isProcessingChanged);
    QSignalSpy finished(&model, &HKTrendsViewModel::buildFinished);
    for (int i = 0; i < 3; ++i)
        model.presentPlot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(loads.count(), 1);
    // Three quick requests make one build, so the flag changes twice: once to busy and once back.
    EXPECT_EQ(processing.count(), 2);
    EXPECT_FALSE(model.isProcessing());
    ASSERT_TRUE(model.plotData());
    const auto& data = *model.plotData();
    ASSERT_EQ(data.plotData.size(), 3u);
    EXPECT_EQ(data.plotData[0].id, 2); // the bottom panel shows the last selected channel
    EXPECT_EQ(data.plotData[2].x.size(), 600u);
    EXPECT_NEAR(data.xRange.x0, f.day(firstSecond), 1e-9);
    // The first build's range becomes the time window; later builds leave it.
    EXPECT_TRUE(model.canFilter());
    // Can be compared exactly because both sides come from the same Julian day through the same
    // conversion.
    EXPECT_EQ(model.filterStartTime(), Spice::jd2date(data.xRange.x0));
    model.setFilterStartTime(Support::Date(1100.0));
    model.presentPlot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(loads.count(), 2);
    EXPECT_EQ(model.filterStartTime(), Support::Date(1100.0));
    // The filter applies only while the setting is on.
    EXPECT_EQ(model.filterRange(), PlotRange());
    // The window's start is already set to 1100 s here, yet the full 599 s are reported, as the
    // filter setting is still off.
    EXPECT_DOUBLE_EQ(model.visibleTimeSpan(), 599);
    f.preferences.setTrendsViewerIsFiltering(true);
    EXPECT_NEAR(model.filterRange().x0, f.day(1100), 1e-9);
    // From 1100 s to 1599 s makes 499 s.
    EXPECT_NEAR(model.visibleTimeSpan(), firstSecond + 599 - 1100, 1e-3); // the end came through a Julian day
}

TEST(HKTrendsViewModel, TheNewestRequestsBuildWinsOverAnOlderOneThatEndsLater) {
    TrendsProject f;
    HKTrendsViewModel model(f.project, f.preferences);
    // Fresh tables: channel 0 is held in its extraction until the newer build is done.
    const auto& d = ExtractionFixtures::tavo();
    // Configuring again discards the tables filled by the fixture, so the values have to be
    // extracted anew and the observer below gets called.
    f.project->hk->configure(InstrumentType::tavo, f.channels, d.content, d.types, d.states, d.converters);
    // Reads channel 1 ahead of both builds, before the observer is installed. The newer build can
    // then finish while the older one is held up.
    f.project->hk->values(f.channels[1], f.timeSetup.get());
    // Captured by reference in the observer, so it must outlive the held extraction. The test
    // waits for both builds and clears the observer before returning.
    std::latch release(1);
    f.project->hk->setExtractionObserver([&](const std::string& key) {
        if (key == f.channels[0].key) release.wait();
    });
    QSignalSpy finished(&model, &HKTrendsViewModel::buildFinished);
    f.preferences.setTrendsViewerSelectedChannelKeys(InstrumentType::tavo, {f.channels[0].key});
    // The older build, for channel 0 alone; it stops in the observer until the latch is released.
    model.loadPlotData();
    // No load is requested for this selection of two. The single series checked below shows that a
    // build uses the selection in force when it was requested.
    f.preferences.setTrendsViewerSelectedChannelKeys(InstrumentType::tavo, {f.channels[1].key, f.channels[0].key});
    f.preferences.setTrendsViewerSelectedChannelKeys(InstrumentType::tavo, {f.channels[1].key});
    model.loadPlotData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }));
    ASSERT_TRUE(model.plotData());
    EXPECT_EQ(model.plotData()->plotData.size(), 1u);
    const auto newest = model.plotData()->id;
    // The newer plot is already shown, but the model stays busy while the older build is still
    // running.
    EXPECT_TRUE(model.isProcessing());
    release.count_down();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }));
    // The late build is reported as finished, but its data is dropped: the id is still that of the
    // newer plot.
    EXPECT_EQ(model.plotData()->id, newest);
    EXPECT_FALSE(model.isProcessing());
    f.project->hk->setExtractionObserver({});
}

TEST(HKTrendsViewModel, EmptyFailedAndTimelessBuilds) {
    {
        // Fifty packets and no selected channel: the build succeeds with no series, which is
        // different from having no plot data.
        TrendsProject f(50, 0);
        HKTrendsViewModel model(f.project, f.preferences);
        model.loadPlotData();
        ASSERT_TRUE(built(model));
        ASSERT_TRUE(model.plotData());
        EXPECT_TRUE(model.plotData()->plotData.empty());
        // Nothing spans a time: no window is taken from infinities.
        EXPECT_FALSE(model.canFilter());
        EXPECT_FALSE(model.filterStartTime());
    }
    {
        // A channel whose item cannot be decoded: no new plot and no alert.
        TrendsProject f(50, 1);
        HKTrendsViewModel model(f.project, f.preferences);
        model.loadPlotData();
        ASSERT_TRUE(built(model));
        // Remembers which plot is shown, to tell below that the failed build did not replace it.
        const auto shown = model.plotData()->id;
        auto types = ExtractionFixtures::tavo().types;
        auto content = ExtractionFixtures::tavo().content;
        auto items = *content.find(Shardmill::TavoPacketType::status);
        // Alters a copy of the packet description, so the shared fixture stays as it is for other
        // tests. The changed item is that of the one selected channel.
        for (auto& item : items)
            if (item.name == f.channels[0].key) item.size = 48;
        content.assign(Shardmill::TavoPacketType::status, items);
        const auto& d = ExtractionFixtures::tavo();
        // The changed description takes effect by configuring the cache again, and the packets
        // must then be loaded again. The default stop token passed to the load can never request a
        // stop.
        f.project->hk->configure(InstrumentType::tavo, f.channels, content, types, d.states, d.converters);
        f.project->hk->load(f.packets, f.timeSetup.get(), 1, std::stop_token());
        QSignalSpy finished(&model, &HKTrendsViewModel::buildFinished);
        model.loadPlotData();
        ASSERT_TRUE(finished.wait());
        // The signal's first argument tells whether the build succeeded. A failed build still
        // emits it, so waiting callers do not hang.
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_EQ(model.plotData()->id, shown);
        EXPECT_FALSE(model.alert());
        EXPECT_FALSE(model.isProcessing());
    }
}

TEST(HKTrendsViewModel, ThemesAndPopOverLookUps) {
    TrendsProject f;
    HKTrendsViewModel model(f.project, f.preferences);
    // The stored theme is not always the one built: "print" is drawn as white on screen, and black
    // becomes white for an export.
    const struct {
        DataPlot::PlotTheme stored;
        bool forExport;
        DataPlot::PlotTheme built;
    } themes[] = {{DataPlot::PlotTheme::black, false, DataPlot::PlotTheme::black},
                  {DataPlot::PlotTheme::print, false, DataPlot::PlotTheme::white},
                  {DataPlot::PlotTheme::black, true, DataPlot::PlotTheme::white}};
    for (const auto& c : themes) {
        f.preferences.setProjectPlotTheme(c.stored);
        std::optional<DataPlot::PlotTheme> theme;
        model.buildPlotData(c.forExport,
                            [&](std::optional<HKTrendsPlotData> data, std::exception_ptr) { theme = data->theme; });
        // The callback writes to this round's local variable by reference, so the loop must not go
        // on before it has run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return theme.has_value(); }));
        EXPECT_EQ(*theme, c.built);
    }

    // A tolerance of a hundredth of the 599 s shown: 5.99 s.
    const double command = f.day(commandSecond);
    EXPECT_FALSE(model.commandPopOver(DataPlot::PlotPoint{command, 0}, f.timeSetup.get())) << "commands hidden";
    f.preferences.setTrendsViewerIsShowingCommands(true);
    // With 5.99 s to either side of 1300 s, a click at 1305.9 s finds the command and one at
    // 1293.9 s does not.
    const struct {
        double seconds;
        bool found;
    } near[] = {{commandSecond, true}, {commandSecond + 5.9, true}, {commandSecond - 6.1, false}};
    for (const auto& c : near)
        EXPECT_EQ(model.commandPopOver(DataPlot::PlotPoint{f.day(c.seconds), 0}, f.timeSetup.get()).has_value(),
                  c.found)
            << c.seconds;
    const auto popOver = model.commandPopOver(DataPlot::PlotPoint{command, 0}, f.timeSetup.get());
    ASSERT_TRUE(popOver);
    EXPECT_FALSE(popOver->name.empty());
    EXPECT_FALSE(popOver->date);
    EXPECT_FALSE(model.commandPopOver(std::nullopt, f.timeSetup.get()));

    // The click at 1200.2 s lies between two packets and is answered with the nearer one, at 1200
    // s. The last argument picks the channel by its place in the selection.
    const auto value = model.hkValuePopOver(DataPlot::PlotPoint{f.day(1200.2), 0}, 0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->name, f.channels[0].description);
    EXPECT_EQ(value->date, Support::Date(1200.0));
    // Fetches the sample at exactly 1200 s straight from the cache, as the reference for the
    // pop-over's text. Its statistics are taken around the clicked time, not around the sample's.
    const auto expected = f.project->hk->value(f.channels[0].key, f.day(1200), 1e-9);
    ASSERT_TRUE(expected);
    EXPECT_EQ(value->value,
              HKValuePopOverModel::valueText(*expected, f.channels[0],
                                             f.project->hk->statistics(f.channels[0].key, f.day(1200.2), 20)));
    // Three channels are selected, so ids 0 to 2 are valid; these two lie just outside on either
    // side.
    for (const int id : {-1, 3})
        EXPECT_FALSE(model.hkValuePopOver(DataPlot::PlotPoint{f.day(1200), 0}, id)) << id;
    // The first packet is at 1000 s, a full 100 s after this click.
    EXPECT_FALSE(model.hkValuePopOver(DataPlot::PlotPoint{f.day(900), 0}, 0)) << "outside the tolerance";
}

TEST(HKTrendsPlot, IdentifiersGeometryAndRecords) {
    // Values use 0 to 99 for the panel index and commands use the same index plus 1000, so 1099
    // means the commands of index 99. Markers have fixed negative numbers. 100 and 1100 are the
    // first numbers past each block and must give nothing.
    const struct {
        int number;
        std::optional<HKTrendsPlot::PlotIdentifier> identifier;
    } numbers[] = {
        {99, HKTrendsPlot::PlotIdentifier{HKTrendsPlot::PlotIdentifier::Case::values, 99}},
        {1099, HKTrendsPlot::PlotIdentifier{HKTrendsPlot::PlotIdentifier::Case::commands, 99}},
        {-111, HKTrendsPlot::PlotIdentifier{HKTrendsPlot::PlotIdentifier::Case::permantentVerticalPlotMarker, 0}},
        {-115, HKTrendsPlot::PlotIdentifier{HKTrendsPlot::PlotIdentifier::Case::verticalPlotMarker, 0}},
        {100, std::nullopt},
        {1100, std::nullopt},
        {-112, std::nullopt},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(HKTrendsPlot::PlotIdentifier::fromNumber(QString::number(c.number)), c.identifier) << c.number;
        // Checks the way back as well: the number made from an identifier must be the one it was
        // read from.
        if (c.identifier) EXPECT_EQ(c.identifier->number(), c.number);
    }
    EXPECT_FALSE(HKTrendsPlot::PlotIdentifier::fromNumber(QVariant()));
    EXPECT_FALSE(HKTrendsPlot::PlotIdentifier::fromNumber(QString("x")));

    TrendsProject f(100);
    HKTrendsViewModel model(f.project, f.preferences);
    model.loadPlotData();
    ASSERT_TRUE(built(model));
    QWidget host;
    // The height is chosen for round numbers: 365 less 55 below and 10 above leaves 300, so each
    // of the three panels is 100 px high.
    host.resize(400, 365);
    HKTrendsPlot plot(&f.preferences);
    plot.setPlotView(&host);
    plot.configure(*model.plotData());
    plot.setRange({});
    ASSERT_EQ(plot.plotViews().size(), 3u);
    // Panels counted upwards: 55 px below the first, 10 px above the last.
    const struct {
        // Panel 0 covers 55 up to but not including 155, where panel 1 starts. That is why 154.9
        // still belongs to panel 0 and 155 to panel 1, while 354 is in the last panel and 356 in
        // the margin above it.
        double y;
        std::optional<int> panel;
    } hits[] = {{54, std::nullopt}, {55, 0}, {155, 1}, {154.9, 0}, {354, 2}, {356, std::nullopt}};
    for (const auto& c : hits)
        EXPECT_EQ(plot.panelIndex(c.y), c.panel) << c.y;
    // One record for each of the 100 packets. The command count is 0 because the data ends at 1099
    // s, before the command at 1300 s. The vertical marker has two records, the ends of its line,
    // and an index without a panel has none.
    EXPECT_EQ(plot.numberOfRecords(QString::number(0)), 100);
    EXPECT_EQ(plot.numberOfRecords(QString::number(1000)), 0);
    EXPECT_EQ(plot.numberOfRecords(QString::number(-115)), 2);
    EXPECT_EQ(plot.numberOfRecords(QString::number(-114)), 0);
    EXPECT_EQ(plot.numberOfRecords(QString::number(7)), 0);
    // A series without commands gets no command line; the vertical marker spans the user range.
    EXPECT_EQ(plot.graph(0)->plottables().size(), 1);
    // The marker is one more plottable in panel 1 next to the channel's line, so the count goes
    // from 1 to 2 and back to 1 once it is removed.
    plot.setVerticalMarker(1, f.day(1050));
    EXPECT_EQ(plot.graph(1)->plottables().size(), 2);
    EXPECT_EQ(plot.verticalMarkerExtent, model.plotData()->plotData[1].yUserRange);
    plot.removeVerticalMarkers(1);
    EXPECT_EQ(plot.graph(1)->plottables().size(), 1);
    // Neither call names an existing panel. No check follows: the point is that both return
    // without touching a panel.
    plot.setVerticalMarker(std::nullopt, f.day(1050));
    plot.setVerticalMarker(7, f.day(1050));
}

TEST(HKTrendsPlotViewModel, AnchorsAndTimeRangePicks) {
    const auto model = HKTrendsPlotViewModel::make();
    // No click and no size have been set yet, so the pop-over is anchored at the centre.
    EXPECT_EQ(model->popoverAnchor(), (PlotPoint{0.5, 0.5}));
    EXPECT_FALSE(model->popoverArrowLeading());
    model->plotbedSize = PlotPoint{200, 100};
    // The anchor is the click divided by the plotbed's size and limited to 0 to 1: (50, 25) in 200
    // x 100 gives (0.25, 0.25), and (-20, 300) would give (-0.1, 3) and becomes (0, 1). The arrow
    // is leading for clicks left of the middle; exactly 0.5 does not count as left.
    const struct {
        PlotPoint click;
        PlotPoint anchor;
        bool leading;
    } cases[] = {{{50, 25}, {0.25, 0.25}, true}, {{100, 50}, {0.5, 0.5}, false}, {{-20, 300}, {0, 1}, true}};
    for (const auto& c : cases) {
        model->mouseClickPoint = c.click;
        EXPECT_EQ(model->popoverAnchor(), c.anchor);
        EXPECT_EQ(model->popoverArrowLeading(), c.leading);
    }
}

TEST(HKTrendsViewModel, ExportsPDFAndCSVAndAlertsOnFailures) {
    // Twelve channels are more than the plot has panels for, which separates the two exports: the
    // PDF shows eight of them, the CSV holds all twelve.
    TrendsProject f(120, 12);
    HKTrendsViewModel model(f.project, f.preferences);
    QTemporaryDir folder;
    QWidget view;
    view.resize(700, 900);
    const QString pdf = folder.filePath("trends.pdf");
    QSignalSpy exported(&model, &HKTrendsViewModel::exportFinished);
    model.exportPDF(pdf, &view);
    ASSERT_TRUE(exported.wait());
    ASSERT_TRUE(exported.at(0).at(0).toBool());
    const auto info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // The page takes its size from the widget passed in, one point for each pixel.
    EXPECT_TRUE(info.contains("700 x 900 pts")) << info.toStdString();
    // Eight of the twelve channels have a panel, each with its statistics text.
    const auto text = runTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.count(QChar(0x00B1)), 8) << text.toStdString();

    const QString missing = folder.filePath("no/such/folder/trends.pdf");
    // The folder does not exist, so the file cannot be written. The export still signals its end,
    // and the failure shows up as an alert on the model.
    model.exportPDF(missing, &view);
    ASSERT_TRUE(exported.wait());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Failed to write PDF");
    EXPECT_FALSE(model.alert()->message.empty());
    // Without this the old alert would still be set, and the check after the CSV export could not
    // tell whether that export failed.
    model.clearAlert();

    const QString csv = folder.filePath("trends.csv");
    model.exportCSV(csv);
    ASSERT_TRUE(exported.wait());
    EXPECT_FALSE(model.alert());
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One header line and one line for each channel and packet: 1 + 12 * 120 = 1441.
    EXPECT_EQ(written.readAll().count('\n'), 1 + 12 * 120);
    model.exportCSV(folder.filePath("no/such/folder/trends.csv"));
    ASSERT_TRUE(exported.wait());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Failed to write CSV");
}

TEST(HKTrendsView, ANewUserPlotsClicksTypesATimeAndUndoes) {
    TrendsProject f(600, 3);
    f.preferences.setTrendsViewerIsShowingCommands(true);
    f.preferences.setTrendsViewerIsAutomaticYRange(true);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    ASSERT_TRUE(shownWithPlot(view));
    EXPECT_FALSE(view.emptySelectionLabel()->isVisible());
    EXPECT_EQ(view.window()->windowTitle(), "Untitled: Housekeeping Trends");
    auto& plot = *view.plotView()->plot();
    ASSERT_EQ(plot.plotViews().size(), 3u);
    // The plot data can be there before the panels have been filled, so wait for a graph in the
    // last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.plotViews()[2]->graphCount() > 0; }));

    // Three panels drawn: each shows its line in something other than the background.
    const auto drawnPanels = [&] {
        const QImage shot = view.plotView()->grab().toImage();
        int drawn = 0;
        for (QCustomPlot* panel : plot.plotViews()) {
            // The panel's geometry is relative to the plotbed, while the screenshot is of the
            // whole plot view, hence the shift.
            const QRect frame = panel->geometry().translated(view.plotView()->plotbed()->pos());
            std::set<QRgb> colours;
            // Looks at every third pixel in both directions, inside margins that keep the panel's
            // edges out of the count.
            for (int x = frame.left() + 60; x < frame.right() - 30; x += 3)
                for (int y = frame.top() + 2; y < frame.bottom() - 2; y += 3)
                    colours.insert(shot.pixel(x, y));
            // A panel counts as drawn once more than three different colours are found in it. The
            // comparison adds 0 or 1.
            drawn += colours.size() > 3;
        }
        return drawn;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnPanels() == 3; })) << drawnPanels();

    // A click at the command opens the command pop-over; elsewhere the value pop-over.
    const auto clickAt = [&](double seconds, int panelIndex) {
        // Clicks at a time in the middle of the panel's automatic y range, the one in use here
        // because the automatic setting is on. Returns the pop-over shown, or null if none appears
        // in time.
        QCustomPlot* panel = plot.plotViews()[size_t(panelIndex)];
        const auto& series = view.model().plotData()->plotData[size_t(panelIndex)];
        const QPoint inPanel(int(panel->axisRect()->axis(QCPAxis::atBottom)->coordToPixel(f.day(seconds))),
                             int(panel->axisRect()
                                     ->axis(QCPAxis::atLeft)
                                     ->coordToPixel(series.yAutomaticRange.x0 + series.yAutomaticRange.length() / 2)));
        const QPoint at = view.plotView()->overlay()->mapFromGlobal(panel->mapToGlobal(inPanel));
        // Set up before the click, so the signal cannot slip by unseen.
        QSignalSpy shown(&view, &HKTrendsView::popOverShown);
        QTest::mouseClick(view.plotView()->overlay(), Qt::LeftButton, {}, at);
        return shown.wait() ? view.popOver() : nullptr;
    };
    // Closed again before the next click, so that the second pop-over is not mistaken for the
    // first.
    QFrame* command = clickAt(commandSecond, 1);
    ASSERT_TRUE(command);
    EXPECT_TRUE(qobject_cast<CommandPopOverView*>(command));
    command->close();
    // 150 s after the command, far beyond the 5.99 s within which a click picks it.
    QFrame* value = clickAt(1450, 1);
    ASSERT_TRUE(value);
    ASSERT_TRUE(qobject_cast<HKValuePopOverView*>(value));
    EXPECT_FALSE(value->findChild<QLabel*>("value")->text().isEmpty());
    value->close();

    // Filtering on, a start time typed in the document's format, Return, then undo.
    view.controlBar()->filterButton()->click();
    QLineEdit* start = view.controlBar()->startField();
    ASSERT_TRUE(start->isEnabled());
    const auto before = view.model().filterStartTime();
    // The text is made with the document's own formatter, so the field can read it back, and 1100
    // s is a whole second that survives the round trip.
    const auto typed = f.timeSetup->dateFormatter().string(Support::Date(1100.0));
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, QString::fromStdString(typed));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(view.model().filterStartTime(), Support::Date(1100.0));
    // With filtering on, a new start time moves the plotted range at once, without waiting for a
    // build.
    EXPECT_NEAR(view.model().plotRange().x0, f.day(1100), 1e-9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.controlBar()->endField()->hasFocus(); }));
    // The stack is looked up from the field, so this also shows that the field finds its window's
    // undo stack.
    QUndoStack* undo = ViewKit::undoStack(start);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->undoText(), "Time Window Start");
    undo->undo();
    EXPECT_EQ(view.model().filterStartTime(), before);
    // Text the format cannot read stores nothing and registers no step.
    const int steps = undo->count();
    start->setText("not a date");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(view.model().filterStartTime(), before);
    EXPECT_EQ(undo->count(), steps);

    // The context menu: the items the window offers, disabled while a build runs.
    QMenu* menu = view.contextMenu();
    // Separators are left out, so the comparison covers just the entries a user can choose, in
    // order.
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
    EXPECT_EQ(items, (QStringList{"Compose", "Show Commands", "Automatic Y Range", "Select Time Window...",
                                  "Reset Time Window", "Export as CSV...", "Save as PDF..."}));
    EXPECT_TRUE(menu->isEnabled());
    // The view hands the menu over, and the caller deletes it.
    delete menu;
    // The request is debounced and the model is not busy yet on return. The wait below is needed
    // before the disabled state can be checked.
    view.model().presentPlot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().isProcessing(); }));
    EXPECT_FALSE(view.controlBar()->isEnabled());
    // A fresh menu is needed because the earlier one was made while no build was running.
    QMenu* busy = view.contextMenu();
    EXPECT_FALSE(busy->isEnabled());
    delete busy;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isProcessing(); }));
    EXPECT_TRUE(view.controlBar()->isEnabled());
}

TEST(HKTrendsView, TheMenuExportsWriteFilesWithTheirExtension) {
    TrendsProject f(60, 2);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    ASSERT_TRUE(shownWithPlot(view));
    QTemporaryDir folder;
    QStringList asked;
    // The user accepts the proposed name as typed, without an extension.
    view.setChooseFile([&](const QString& name, const DocumentType& type) {
        // Stands in for the file dialog: it notes the proposed name and the type's first
        // extension, then returns a path without an extension.
        asked << name + " " + QString::fromStdString(type.extensions.front());
        return folder.filePath(name);
    });
    // One spy serves both exports; wait() returns on the next signal and last() reads the newest
    // one.
    QSignalSpy exported(&view.model(), &HKTrendsViewModel::exportFinished);
    for (const QString item : {"Export as CSV...", "Save as PDF..."}) {
        QMenu* menu = view.contextMenu();
        for (QAction* action : menu->actions())
            if (action->text() == item) action->trigger();
        delete menu;
        ASSERT_TRUE(exported.wait()) << item.toStdString();
        EXPECT_TRUE(exported.last().at(0).toBool()) << item.toStdString();
    }
    const QString name = QString::fromStdString(f.project->projectName.read());
    // The CSV export proposes the bare project name and the PDF export adds a suffix. Files with
    // an extension exist below although the paths returned had none, so the export appended it.
    EXPECT_EQ(asked, (QStringList{name + " csv", name + "_hkTrends pdf"}));
    EXPECT_TRUE(QFile::exists(folder.filePath(name + ".csv")));
    EXPECT_TRUE(QFile::exists(folder.filePath(name + "_hkTrends.pdf")));
}

TEST(HKTrendsView, AWindowWithoutSelectionSaysSo) {
    TrendsProject f(20, 0);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Nothing is plotted for an empty selection, so this test cannot use shownWithPlot and waits
    // for the window alone.
    EXPECT_TRUE(view.emptySelectionLabel()->isVisible());
    EXPECT_EQ(view.emptySelectionLabel()->text(), "No HK channels selected");
    EXPECT_GE(view.minimumWidth(), 700);
    EXPECT_GE(view.minimumHeight(), 550);
}

TEST(HKTrendsView, MarkingATimeWindowLaterPointFirst) {
    TrendsProject f(600, 2);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    ASSERT_TRUE(shownWithPlot(view));
    auto& plot = *view.plotView()->plot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.plotViews().size() == 2 && plot.plotViews()[1]->graphCount() > 0; }));
    const auto pointAt = [&](double seconds) { return overlayPoint(view, f, 1, seconds); };
    // The right click that opens the menu places the moving marker.
    QTest::mousePress(view.plotView()->overlay(), Qt::RightButton, {}, pointAt(1200));
    // The position matters, not just the button: the marker is placed at the time under the
    // pointer, here 1200 s.
    QTest::mouseRelease(view.plotView()->overlay(), Qt::RightButton, {}, pointAt(1200));
    QMenu* menu = view.contextMenu();
    for (QAction* action : menu->actions())
        if (action->text() == "Select Time Window...") action->trigger();
    delete menu;
    ASSERT_TRUE(view.plotModel()->activeInteraction);
    // The window title serves as the prompt and tells which of the two points is expected next.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.window()->windowTitle() == TrendRangeInteraction::startTitle; }));
    EXPECT_TRUE(view.plotModel()->isTracking());
    QTest::mouseClick(view.plotView()->overlay(), Qt::LeftButton, {}, pointAt(1500));
    // The first click is handled with a delay. Waiting for the second prompt makes sure that the
    // next click is taken as the other end of the range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.window()->windowTitle() == TrendRangeInteraction::endTitle; }));
    // The second point is earlier than the first. The range must still come out in ascending
    // order, 1100 s to 1500 s.
    QTest::mouseClick(view.plotView()->overlay(), Qt::LeftButton, {}, pointAt(1100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.plotModel()->activeInteraction; }));
    EXPECT_FALSE(view.plotModel()->isTracking());
    EXPECT_FALSE(view.popOver()) << "no pop-over while picking";
    const auto range = view.model().plotRange();
    EXPECT_LT(range.x0, range.x1);
    // Allows 3 s, written in days, as the clicks are rounded to whole pixels.
    EXPECT_NEAR(range.x0, f.day(1100), 3.0 / 86400);
    EXPECT_NEAR(range.x1, f.day(1500), 3.0 / 86400);
    ASSERT_TRUE(view.model().filterStartTime() && view.model().filterEndTime());
    EXPECT_LT(*view.model().filterStartTime(), *view.model().filterEndTime());
    // Picking a window sets its start and end but leaves the filter setting as it was.
    EXPECT_FALSE(f.preferences.trendsViewerIsFiltering());
}

// The pick's clicks draw markers into the plot's panels, so they must reach
// it on the GUI thread, never on the debounce timer's.
TEST(HKTrendsView, ClicksReachTheTimeWindowPickOnTheGuiThread) {
    // Takes the place of the real pick and records the thread its click arrives on. The pointer is
    // atomic because that may be a thread other than the one polling it.
    struct ThreadRecordingPick : PlotInteraction {
        std::atomic<QThread*> clickedOn = nullptr;
        void click(HKTrendsPlotInteractionContext&, double, double) override { clickedOn = QThread::currentThread(); }
    };
    TrendsProject f(600, 2);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    ASSERT_TRUE(shownWithPlot(view));
    auto& plot = *view.plotView()->plot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.plotViews().size() == 2 && plot.plotViews()[1]->graphCount() > 0; }));
    const QPoint point = overlayPoint(view, f, 1, 1200);
    QTest::mousePress(view.plotView()->overlay(), Qt::RightButton, {}, point);
    QTest::mouseRelease(view.plotView()->overlay(), Qt::RightButton, {}, point);
    const auto pick = std::make_shared<ThreadRecordingPick>();
    // The factory returns the recorder, and the test keeps its own shared pointer to read it after
    // the click.
    ASSERT_TRUE(view.plotModel()->selectTimeRange([&](auto) { return pick; }, "Pick", {}));
    QTest::mouseClick(view.plotView()->overlay(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->clickedOn != nullptr; }));
    // The test body runs on the GUI thread, so its own thread is the one to expect.
    EXPECT_EQ(pick->clickedOn, QThread::currentThread());
}

TEST(HKTrendsControlBarView, ThemeFilterAndDateFormatButtons) {
    TrendsProject f(20, 1);
    HKTrendsViewModel model(f.project, f.preferences);
    HKTrendsControlBarView bar(model, f.timeSetup);
    // Black switches to white, and the other three switch to black. The symbol stands for the
    // theme a click leads to, so it depends on the stored theme before the click.
    const struct {
        DataPlot::PlotTheme stored;
        DataPlot::PlotTheme next;
        QString before;
    } themes[] = {{DataPlot::PlotTheme::black, DataPlot::PlotTheme::white, "sun.max"},
                  {DataPlot::PlotTheme::white, DataPlot::PlotTheme::black, "moon.stars"},
                  {DataPlot::PlotTheme::print, DataPlot::PlotTheme::black, "moon.stars"},
                  {DataPlot::PlotTheme::none, DataPlot::PlotTheme::black, "moon.stars"}};
    QSignalSpy loads(&model, &HKTrendsViewModel::loadStarted);
    for (const auto& c : themes) {
        f.preferences.setProjectPlotTheme(c.stored);
        // The theme was written straight to the preferences, so the bar has to be told to read it
        // again before its symbol is checked.
        bar.refresh();
        EXPECT_EQ(bar.themeButton()->property("symbol").toString(), c.before);
        bar.themeButton()->click();
        EXPECT_EQ(f.preferences.projectPlotTheme(), c.next);
    }
    ASSERT_TRUE(loads.wait()); // the four clicks ask for one build
    EXPECT_EQ(loads.count(), 1);
    // Filtering off: fields and reset disabled, the filter button itself enabled.
    EXPECT_FALSE(bar.startField()->isEnabled());
    EXPECT_FALSE(bar.resetButton()->isEnabled());
    EXPECT_TRUE(bar.filterButton()->isEnabled());
    EXPECT_EQ(bar.filterButton()->property("symbol").toString(), "line.3.horizontal.decrease.circle");
    bar.filterButton()->click();
    EXPECT_TRUE(bar.endField()->isEnabled());
    EXPECT_EQ(bar.filterButton()->property("symbol").toString(), "line.3.horizontal.decrease.circle.fill");
    // Day of year and day/month alternate; the fields follow the format.
    model.setFilterStartTime(Support::Date(86400.0 * 40));
    // Forty days after the epoch is 10 February 2001, day 41 of the year, so the two formats give
    // different texts.
    const QString doy = bar.startField()->text();
    bar.dateFormatButton()->click();
    EXPECT_EQ(f.timeSetup->dateFormat(), DateFormat::dayMonthShort);
    EXPECT_EQ(bar.dateFormatButton()->property("symbol").toString(), "calendar.circle");
    EXPECT_NE(bar.startField()->text(), doy);
    bar.dateFormatButton()->click();
    EXPECT_EQ(bar.startField()->text(), doy);
    // Changes the format without using the bar's button; the bar has to follow the shared
    // TimeSetup by itself.
    f.timeSetup->toggleDateFormat(); // from another window of the document
    EXPECT_EQ(bar.dateFormatButton()->property("symbol").toString(), "calendar.circle");
    EXPECT_NE(bar.startField()->text(), doy);
    f.timeSetup->toggleDateFormat();
    EXPECT_EQ(bar.startField()->text(), doy);
    // Reset: the data's range as time window and plot range.
    bar.resetButton()->click();
    // The window's start was moved to day 40 above, so reading 1000 s again shows that the reset
    // replaced it.
    EXPECT_EQ(model.filterStartTime(), Support::Date(double(firstSecond)));
    EXPECT_NEAR(model.plotRange().x0, f.day(firstSecond), 1e-9);
}

TEST(HKTrendsView, ComposeChoosesTheChannelsAndRedraws) {
    TrendsProject f(60, 3);
    HKTrendsView view(f.project, f.timeSetup, &f.preferences);
    ASSERT_TRUE(shownWithPlot(view));
    QMenu* menu = view.contextMenu();
    for (QAction* action : menu->actions())
        if (action->text() == "Compose") action->trigger();
    delete menu;
    // Triggering the item does not guarantee that the dialog is there at once, so wait until it
    // exists and is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.composer() && view.composer()->isVisible(); }));
    auto* composer = qobject_cast<HKTrendsComposerDialogView*>(view.composer());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->windowModality(), Qt::WindowModal);
    // The dialog opens with the first row selected, so this removes channel 0 without a click on
    // the list.
    QTest::mouseClick(composer->removeButton(), Qt::LeftButton);
    QSignalSpy finished(&view.model(), &HKTrendsViewModel::buildFinished);
    QTest::mouseClick(composer->okButton(), Qt::LeftButton);
    // The new selection is in the preferences as soon as OK has been clicked; the redraw comes
    // later and is awaited below.
    EXPECT_EQ(f.preferences.trendsViewerSelectedChannelKeys(InstrumentType::tavo),
              (std::vector<std::string>{f.channels[1].key, f.channels[2].key}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.composer(); }));
    EXPECT_FALSE(view.model().presentComposer());
    // Requires a build that finished after OK and an idle model, otherwise the old plot with three
    // series could be the one checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0 && !view.model().isProcessing(); }));
    ASSERT_TRUE(view.model().plotData());
    EXPECT_EQ(view.model().plotData()->plotData.size(), 2u);
}

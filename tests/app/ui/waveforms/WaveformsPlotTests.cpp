/*
 * Checks how waveform data becomes a stack of plot views: the numbers that identify curves and
 * markers, the records answered for them, axes, ranges, colours and clearing. `data` makes
 * synthetic graphs, PlotFixture draws them in a container of fixed size, and the tests inspect the
 * QCustomPlot objects or a grabbed image. setupViews settles how many views there are, and draw
 * fills those. Ranges are passed in seconds, while points and axes are in microseconds.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <qcustomplot.h>

#include "app/ui/waveforms/WaveformsPlot.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"

using namespace Corvale;
using DataPlot::PlotTheme;

namespace {

using Identifier = WaveformsPlot::PlotIdentifier;

// A graph's 200 points run from -80 to -80 + 0.8 * 199 = 79.2 microseconds, within the x range,
// and y cycles through 0 to 16, within -5 to 20. Tests rely on the count and on the marker order:
// index 0 is the symbol, index 1 the horizontal line.
WaveformsPlotData data(int graphs, PlotTheme theme = PlotTheme::black) {
    WaveformsPlotData d;
    d.theme = theme;
    d.xRange = {-80e-6, 80e-6};
    for (int i = 0; i < graphs; ++i) {
        WaveformsPlotData::PlotData p;
        p.id = i + 1;
        for (int k = 0; k < 200; ++k) {
            p.x.push_back(-80 + 0.8 * k);
            p.y.push_back(float(k % 17));
        }
        p.yRange = {-5, 20};
        p.yTitle = "(DN)";
        p.title = "Graph " + std::to_string(i);
        p.markers.push_back(WaveformsPlotMarker::symbol(1.0, 7.0, std::string("#1 @(3, 7)"),
                                                        WaveformsPlotModel::fswProcessedColor));
        p.markers.push_back(WaveformsPlotMarker::horizontalLine(4, {-8e7, 8e7}, WaveformsPlotModel::fswProcessedColor));
        d.plotData.push_back(std::move(p));
    }
    return d;
}

// The plot in a container of a given size, set up as the plot view sets it up.
struct PlotFixture {
    QWidget container;
    WaveformsPlot plot;
    explicit PlotFixture(int graphs, PlotTheme theme = PlotTheme::black) {
        container.resize(600, 450);
        plot.setPlotView(&container);
        plot.setPlotData(data(graphs, theme));
        plot.setPlotTheme(theme);
        plot.setupViews(graphs);
        // Comes last, as it needs the data and the views. The arguments 0, 0 ask for the data's
        // own x range.
        plot.draw(0, 0);
    }
    QCPAxisRect* graph(size_t i) const { return plot.plotViews()[i]->axisRect(); }
    // The further x axis a graph has at its top edge, if any.
    QCPAxis* topAxis(size_t i) const {
        // A QCPAxisRect has a top axis by default, though hidden, so visibility decides here and
        // not existence.
        const auto axes = graph(i)->axes(QCPAxis::atTop);
        for (QCPAxis* axis : axes)
            if (axis->visible()) return axis;
        return nullptr;
    }
};

} // namespace

TEST(WaveformsPlot, IdentifiersOfDataLinesAndMarkersNeverMeet) {
    // A marker's number is 1000000 + 10000 * graph + marker: {3, 12} gives 1000000 + 30000 + 12 =
    // 1030012, and {99, 9999} gives 1999999. Data lines use their plain index and marker lines
    // negative numbers, which keeps the three groups apart.
    const std::pair<Identifier, int> cases[] = {
        {WaveformsPlot::Values{0}, 0},
        {WaveformsPlot::Values{5}, 5},
        {WaveformsPlot::Marker{0, 0}, 1000000},
        {WaveformsPlot::Marker{0, 5}, 1000005},
        {WaveformsPlot::Marker{3, 12}, 1030012},
        {WaveformsPlot::Marker{99, 9999}, 1999999},
        {WaveformsPlot::MarkerLine::permantentVerticalPlotMarker, -111},
        {WaveformsPlot::MarkerLine::permantentHorizontalPlotMarker, -110},
        {WaveformsPlot::MarkerLine::horizontalPlotMarker, -114},
        {WaveformsPlot::MarkerLine::verticalPlotMarker, -115},
    };
    for (const auto& [identifier, number] : cases) {
        EXPECT_EQ(WaveformsPlot::plotIdentifier(identifier), number);
        EXPECT_EQ(WaveformsPlot::identifier(QVariant(number)), identifier) << number;
    }
    for (const QVariant& other : {QVariant(), QVariant("x"), QVariant(-1), QVariant(1000), QVariant(2000000)})
        EXPECT_FALSE(WaveformsPlot::identifier(other)) << other.toString().toStdString();
    // Graph 100 would give 2000000, past the marker range, and marker 10000 of graph 0 would give
    // 1010000, which is marker 0 of graph 1. Both get no number.
    EXPECT_FALSE(WaveformsPlot::plotIdentifier(WaveformsPlot::Marker{100, 0}));
    EXPECT_FALSE(WaveformsPlot::plotIdentifier(WaveformsPlot::Marker{0, 10000}));
}

TEST(WaveformsPlot, TheBottomGraphsMarkersAreNotAnsweredAsData) {
    PlotFixture f(3);
    // View 0 is the bottom graph. Its data line and two markers are all QCPGraph objects, so the
    // identifier alone tells them apart.
    const auto* bottom = f.graph(0);
    int lines = 0, symbols = 0;
    for (int i = 0; i < bottom->parentPlot()->plottableCount(); ++i) {
        const auto* plottable = bottom->parentPlot()->plottable(i);
        const auto id = WaveformsPlot::identifier(DataPlot::DataPlot::identifierOf(plottable));
        ASSERT_TRUE(id);
        const auto* graph = qobject_cast<const QCPGraph*>(plottable);
        ASSERT_TRUE(graph);
        if (std::holds_alternative<WaveformsPlot::Values>(*id)) {
            ++lines;
            EXPECT_EQ(graph->dataCount(), 200);
        } else {
            const auto marker = std::get<WaveformsPlot::Marker>(*id);
            EXPECT_EQ(marker.graph, 0);
            ++symbols;
            EXPECT_EQ(graph->dataCount(), marker.marker == 0 ? 1 : 2) << "a marker keeps its own records";
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(symbols, 2);
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(*WaveformsPlot::plotIdentifier(WaveformsPlot::Marker{0, 1}))), 2);
    EXPECT_EQ(f.plot.number(QVariant(*WaveformsPlot::plotIdentifier(WaveformsPlot::Marker{0, 0})), 1, 0), 7.0);
    // Out of the current data, and the horizontal marker lines: no records.
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(*WaveformsPlot::plotIdentifier(WaveformsPlot::Values{7}))), 0);
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(*WaveformsPlot::plotIdentifier(WaveformsPlot::Marker{1, 9}))), 0);
    // Records run from 0 to 199, so 200 is the first index past the end and yields no value.
    EXPECT_FALSE(f.plot.number(QVariant(*WaveformsPlot::plotIdentifier(WaveformsPlot::Values{0})), 0, 200));
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(-114)), 0);
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(-110)), 0);
    // Unlike the horizontal lines, the vertical marker line answers two records, although the
    // fixture's data holds no such marker.
    EXPECT_EQ(f.plot.numberOfRecords(QVariant(-115)), 2);
}

TEST(WaveformsPlot, StacksGraphsWithTimeLabelsBelowAndTheFrameOnTop) {
    // A single graph is bottom and top at once and carries both the time labels and the upper
    // axis. Of three, the middle one has neither, and its upper and lower margins are 0.
    for (int graphs : {1, 3}) {
        SCOPED_TRACE(graphs);
        PlotFixture f(graphs);
        ASSERT_EQ(int(f.plot.plotViews().size()), graphs);
        for (int i = 0; i < graphs; ++i) {
            const bool bottom = i == 0, top = i == graphs - 1;
            QCPAxis* x = f.graph(size_t(i))->axis(QCPAxis::atBottom);
            EXPECT_EQ(x->label(), bottom ? QString::fromUtf8("Time (\u00B5s)") : QString()) << i;
            EXPECT_EQ(x->tickLabels(), bottom) << i;
            EXPECT_EQ(f.topAxis(size_t(i)) != nullptr, top) << i;
            EXPECT_EQ(f.graph(size_t(i))->axis(QCPAxis::atLeft)->label(), "(DN)");
            const QMargins margins = f.plot.plotViews()[size_t(i)]->plotLayout()->margins();
            EXPECT_EQ(margins.top(), top ? 10 : 0) << i;
            EXPECT_EQ(margins.bottom(), bottom ? 55 : 0) << i;
        }
        // Bottom up: graph 0 is the lowest in the container.
        if (graphs == 3)
            EXPECT_GT(f.plot.plotViews()[0]->geometry().top(), f.plot.plotViews()[2]->geometry().top());
    }
}

TEST(WaveformsPlot, DrawsTheDataRangeOrTheGivenOne) {
    PlotFixture f(2);
    // The fixture drew with 0, 0, so this is the data's range: -80e-6 to 80e-6 seconds, shown as
    // -80 to 80 microseconds.
    QCPRange range = f.graph(0)->axis(QCPAxis::atBottom)->range();
    EXPECT_NEAR(range.lower, -80, 1e-9);
    EXPECT_NEAR(range.upper, 80, 1e-9);
    f.plot.draw(-20e-6, 20e-6);
    range = f.graph(0)->axis(QCPAxis::atBottom)->range();
    EXPECT_NEAR(range.lower, -20, 1e-9);
    EXPECT_NEAR(range.upper, 20, 1e-9);
    EXPECT_EQ(f.plot.xRange(), (std::array<double, 2>{-20e-6, 20e-6}));

    // No count below 1 rebuilds; without data one graph.
    f.plot.setupViews(0);
    EXPECT_EQ(f.plot.plotViews().size(), 2u);
    f.plot.setPlotData(std::nullopt);
    f.plot.setupViews();
    EXPECT_EQ(f.plot.plotViews().size(), 1u);
    f.plot.draw(0, 0);
    EXPECT_EQ(f.plot.plotViews()[0]->plottableCount(), 0);
    // More entries than graphs: only those with a graph are drawn.
    f.plot.setPlotData(data(4));
    // The views are not set up again, so one view meets four entries and takes the first: a data
    // line and two markers, three plottables.
    f.plot.draw(0, 0);
    EXPECT_EQ(f.plot.plotViews()[0]->plottableCount(), 3);
}

TEST(WaveformsPlot, ThreeGraphsRenderInBothThemes) {
    for (PlotTheme theme : {PlotTheme::black, PlotTheme::white}) {
        PlotFixture f(3, theme);
        f.container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.container, 120000));
        const QImage image = f.container.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(600, 450) * f.container.devicePixelRatioF());
        // Away from the axes and lines, the background of the theme.
        const QColor corner = image.pixelColor(image.width() - 3, image.height() / 2);
        if (theme == PlotTheme::black)
            EXPECT_LT(corner.lightness(), 60);
        else
            EXPECT_GT(corner.lightness(), 200);
        // The data lines draw in the theme's foreground somewhere in the plot area.
        int foreground = 0;
        // Samples every second pixel both ways, leaving out 60 columns on the left and 30 on the
        // right. At a device pixel ratio of 1 that is 225 rows of 255 samples, 57375 in all, of
        // which more than 100 must be in the foreground shade.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 60; x < image.width() - 30; x += 2) {
                const int l = image.pixelColor(x, y).lightness();
                foreground += theme == PlotTheme::black ? l > 200 : l < 60;
            }
        EXPECT_GT(foreground, 100);
    }
}

TEST(WaveformsPlot, APlotWithoutGraphsLeavesNoneOfTheEarlierOnes) {
    PlotFixture f(3);
    ASSERT_GT(f.plot.plotViews()[0]->plottableCount(), 0);
    // An event without time-of-flight waveforms: no entries, so the hosting views stay.
    f.plot.setPlotData(data(0));
    // A count of 0 keeps the three views, so draw itself has to empty them, even though the new
    // data has no entry for any.
    f.plot.setupViews(0);
    f.plot.draw(0, 0);
    ASSERT_EQ(f.plot.plotViews().size(), 3u);
    for (const auto* view : f.plot.plotViews()) {
        // QCustomPlot keeps items such as text apart from plottables, so clearing one kind leaves
        // the other and both counts are needed.
        EXPECT_EQ(view->plottableCount(), 0);
        EXPECT_EQ(view->itemCount(), 0) << "no annotation of the earlier event";
    }
}

/*
 * Checks how marker values are clamped, stored and drawn as lines on an axis rect. The tests set,
 * move and remove markers on a one-panel plot without curves, so the plottables of the axis rect
 * are the marker lines alone, and then compare stored positions, line data and rendered pixels. A
 * second subclass gives the lines names, by which they can be looked up.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "DataPlot/DataPlotWithMarkers.hpp"

using namespace DataPlot;

namespace {

class MarkerPlot : public DataPlotWithMarkers {
public:
    explicit MarkerPlot(PlotTheme theme) { setTheme(theme); }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedHostingViews(1, 0, 0);
        makeGraph(plotViews()[0]);
        plotViews()[0]->xAxis->setRange(0, 100);
        plotViews()[0]->yAxis->setRange(0, 1);
    }
};

// Names its marker lines by their short names.
class NamedMarkerPlot : public MarkerPlot {
public:
    using MarkerPlot::MarkerPlot;
    QVariant markerIdentifier(DataPlotMarker marker) const override { return rawValue(marker); }
};

int markerLines(const QCPAxisRect* graph) { return int(graph->plottables().size()); }

} // namespace

TEST(PlotMarkers, NamesAndClamping) {
    EXPECT_EQ(dataPlotMarker("verti"), DataPlotMarker::vertical);
    // Lookup needs the exact short name: a capital, the empty name and the full case name all
    // fail.
    for (const char* bad : {"Verti", "", "vertical"}) EXPECT_EQ(dataPlotMarker(bad), std::nullopt);
    EXPECT_EQ(rawValue(DataPlotMarker::permanentHorizontal), "perHori");
    // The range is multiplied by the scale first: {2, 5} times 10 is 20 to 50, so 7 becomes 20 and
    // 80 becomes 50. With the reversed {5, 2}, 1 becomes 5 and 6 becomes 2.
    const struct {
        double v;
        PlotRange range;
        double scale;
        double result;
    } cases[] = {{7, {2, 5}, 10, 20}, {80, {2, 5}, 10, 50}, {35, {2, 5}, 10, 35}, {20, {2, 5}, 10, 20},
                 {1, {5, 2}, 1, 5},   {6, {5, 2}, 1, 2}};
    for (const auto& c : cases) EXPECT_EQ(clampToAxis(c.v, c.range, c.scale), c.result) << c.v;
}

TEST(PlotMarkers, SetTwiceRemoveOnceAndRender) {
    QWidget container;
    container.resize(200, 100);
    MarkerPlot plot(PlotTheme::print);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    QCustomPlot* view = plot.plotViews()[0];
    plot.setVerticalMarker(50.0, graph, {0, 100}, 1);
    plot.setVerticalMarker(50.0, graph, {0, 100}, 1);
    EXPECT_EQ(markerLines(graph), 1);
    // This pointer is read again after the move below, so moving has to change this line and not
    // replace it.
    auto* line = qobject_cast<QCPGraph*>(graph->plottables()[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pen().color(), QColor(Qt::black));
    EXPECT_EQ(line->data()->size(), 2);

    // The line is drawn at x = 50 in the theme's foreground colour.
    view->resize(200, 100);
    view->replot();
    const QImage drawn = view->toPixmap(200, 100).toImage();
    const int px = int(std::lround(view->xAxis->coordToPixel(50)));
    bool found = false;
    // Rounding and antialiasing can shift the line, so one dark pixel within two columns of x = 50
    // is enough.
    for (int dx = -2; dx <= 2 && !found; ++dx) found = qGray(drawn.pixel(px + dx, int(view->yAxis->coordToPixel(0.5)))) < 160;
    EXPECT_TRUE(found);

    // The pixel is cut to a whole number, and with 100 units over at most 200 pixels it is worth
    // half a unit or more, hence the tolerance of 1.
    plot.moveVerticalMarker(QPoint(int(view->xAxis->coordToPixel(70)), 10), graph, {0, 100}, 1);
    EXPECT_NEAR(plot.xMarker, 70, 1);
    EXPECT_NEAR(line->data()->begin()->key, 70, 1);
    plot.removeVerticalMarker(graph);
    EXPECT_EQ(markerLines(graph), 0);
    const QImage cleared = view->toPixmap(200, 100).toImage();
    for (int dx = -2; dx <= 2; ++dx) EXPECT_GT(qGray(cleared.pixel(px + dx, int(view->yAxis->coordToPixel(0.5)))), 160);

    plot.setVerticalMarker(10.0, nullptr, {0, 100}, 1);
    // Still 70, so removing the line did not reset the value either.
    EXPECT_NEAR(plot.xMarker, 70, 1); // no graph: nothing changes
    plot.setPermanentVerticalMarker(500.0, graph, {0, 100}, 1);
    EXPECT_EQ(plot.xPermanentMarker, 100);
    // A new setPlotView puts the stored positions back to 0. The graph and view pointers were
    // taken before it and are not used after it.
    plot.setPlotView(&container);
    EXPECT_EQ(plot.xPermanentMarker, 0);
    EXPECT_EQ(plot.xMarker, 0);

    MarkerPlot dark(PlotTheme::none);
    QWidget other;
    other.resize(200, 100);
    dark.setPlotView(&other);
    dark.setHorizontalMarker(0.5, dark.plotGraphs()[0], {0, 1}, 1);
    auto* horizontal = qobject_cast<QCPGraph*>(dark.plotGraphs()[0]->plottables()[0]);
    EXPECT_EQ(horizontal->pen().color(), QColor(Qt::white));
    EXPECT_EQ(horizontal->data()->size(), 0); // horizontal markers are not drawn
}

TEST(PlotMarkers, LinesNamedByTheirShortNames) {
    QWidget container;
    container.resize(200, 100);
    NamedMarkerPlot plot(PlotTheme::white);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    plot.setPermanentVerticalMarker(40.0, graph, {0, 100}, 1);
    plot.setVerticalMarker(60.0, graph, {0, 100}, 1);
    ASSERT_EQ(markerLines(graph), 2);
    auto* permanent = qobject_cast<QCPGraph*>(DataPlot::DataPlot::plotWithIdentifier(graph, QString("perVerti")));
    ASSERT_TRUE(permanent);
    EXPECT_EQ(permanent->data()->begin()->key, 40);
    // Takes away the perVerti line alone; the pointer permanent is not used after this.
    plot.removePermanentVerticalMarkers(graph);
    EXPECT_EQ(markerLines(graph), 1);
    EXPECT_TRUE(DataPlot::DataPlot::plotWithIdentifier(graph, QString("verti")));
}

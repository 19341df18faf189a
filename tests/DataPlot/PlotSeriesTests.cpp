#include <gtest/gtest.h>

#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/DataPlot.hpp"
#include "DataPlot/PlotSeries.hpp"
#include "InkBox.hpp"

using namespace DataPlot;

namespace {

// Two panels; series "values" (id 0) with a gap at record 1, bars by name.
class SeriesPlot : public DataPlot::DataPlot {
public:
    explicit SeriesPlot(PlotTheme theme) { setTheme(theme); }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedHostingViews(1, 0, 0);
        makeGraph(plotViews()[0]);
    }
    int numberOfRecords(const QVariant& id) const override { return id == QVariant(0) ? 3 : id == QVariant("rate") ? 2 : 0; }
    std::optional<double> number(const QVariant& id, int field, int index) const override {
        if (id == QVariant(0)) {
            if (field == 1 && index == 1) return std::nullopt;
            return field == 0 ? double(index) : double(index * 10);
        }
        return field == 0 ? double(index) : 5.0;
    }
};

// Points "points" at (1, 2), (2, 5), (3, 8), the middle one labelled "peak"
// in red by the data source; bars "bars" at 1, 2, 3 with tips 4, -3, 8 and
// bases 1, none (the common 0), 6.
class LabelPlot : public DataPlot::DataPlot {
public:
    LabelPlot() { setTheme(PlotTheme::white); }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedHostingViews(1, 0, 0);
        QCPAxisRect* graph = makeGraph(plotViews()[0]);
        graph->setAutoMargins(QCP::msNone);
        graph->setMargins(QMargins(40, 20, 20, 40));
        graph->axis(QCPAxis::atBottom)->setRange(0, 4);
        graph->axis(QCPAxis::atLeft)->setRange(-6, 10);
        graph->axis(QCPAxis::atBottom)->grid()->setVisible(false);
        graph->axis(QCPAxis::atLeft)->grid()->setVisible(false);
    }
    int numberOfRecords(const QVariant&) const override { return 3; }
    std::optional<double> number(const QVariant& id, int field, int index) const override {
        static constexpr double points[2][3] = {{1, 2, 3}, {2, 5, 8}};
        static constexpr double bars[3][3] = {{1, 2, 3}, {4, -3, 8}, {1, NAN, 6}};
        if (id == QVariant("points") && field < 2) return points[field][index];
        if (id == QVariant("bars") && field < 3 && !std::isnan(bars[field][index])) return bars[field][index];
        return std::nullopt;
    }
    std::optional<DataLabel> dataLabel(const QVariant& id, int index) const override {
        if (id == QVariant("points") && index == 1) return DataLabel{"peak", false, QColor(Qt::red), 14};
        return std::nullopt;
    }
};

// A LabelPlot in a 300 by 200 container.
struct LabelGraph {
    LabelGraph() {
        container.resize(300, 200);
        plot.setPlotView(&container);
        graph = plot.plotGraphs()[0];
    }
    QImage render() const { return plot.plotViews()[0]->toPixmap(300, 200).toImage(); }
    QWidget container;
    LabelPlot plot;
    QCPAxisRect* graph = nullptr;
};

bool red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool dark(QColor c) { return qGray(c.rgb()) < 90; }
bool blue(QColor c) { return c == QColor(Qt::blue); }

} // namespace

TEST(PlotSeries, ScatterAndBarsFromTheDataSource) {
    QWidget container;
    container.resize(300, 200);
    SeriesPlot plot(PlotTheme::print);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    EXPECT_EQ(plot.addScatterPlot(nullptr, QVariant(0), std::optional<QColor>()), nullptr);

    QCPGraph* line = plot.addScatterPlot(graph, QVariant(int(DefaultPlotIdentifier::values)), std::optional<QColor>(),
                                         std::optional<QColor>(Qt::red));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pen().color(), QColor(Qt::black)); // theme foreground on print
    EXPECT_EQ(line->lineStyle(), QCPGraph::lsLine);
    ASSERT_EQ(line->data()->size(), 3);
    EXPECT_TRUE(std::isnan((line->data()->begin() + 1)->value)); // a gap
    EXPECT_EQ((line->data()->begin() + 2)->value, 20);
    EXPECT_EQ(DataPlot::DataPlot::identifierOf(line), QVariant(0));
    EXPECT_EQ(DataPlot::DataPlot::plotWithIdentifier(graph, QVariant(0)), line);

    DataPlot::DataPlot::ScatterOptions symbols;
    symbols.symbols = true;
    QCPGraph* dots = plot.addScatterPlot(graph, QVariant(QString("dots")), std::optional<QColor>(),
                                         std::optional<QColor>(Qt::blue), symbols);
    EXPECT_EQ(dots->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(dots->scatterStyle().pen().style(), Qt::NoPen); // no theme colour for the outline
    EXPECT_EQ(dots->scatterStyle().brush().color(), QColor(Qt::blue));

    DataPlot::DataPlot::ScatterOptions labelled;
    labelled.labels = true;
    EXPECT_EQ(plot.addScatterPlot(graph, QVariant(1), std::optional<QColor>(Qt::red), std::nullopt, labelled)->lineStyle(),
              QCPGraph::lsNone);

    QCPBars* bars = plot.addBarPlot(graph, QVariant(QString("rate")));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->brush().color(), qColor(Colours::Color(Colours::ColorCase::macOsLightGray)));
    EXPECT_EQ(bars->pen().color(), QColor(Qt::black));
    EXPECT_EQ(bars->data()->size(), 2);
    EXPECT_EQ(bars->width(), 10);
    EXPECT_EQ(DataPlot::DataPlot::identifierOf(bars).typeId(), QMetaType::QString);

    // Rendered: the default line colour shows on the white page.
    plot.plotViews()[0]->xAxis->setRange(0, 2);
    plot.plotViews()[0]->yAxis->setRange(0, 20);
    const QImage image = plot.plotViews()[0]->toPixmap(300, 200).toImage();
    bool dark = false;
    for (int y = 0; y < 200 && !dark; ++y)
        for (int x = 0; x < 300 && !dark; ++x) dark = qGray(image.pixel(x, y)) < 60;
    EXPECT_TRUE(dark);
}

TEST(PlotSeries, ScatterLabelsStandAboveTheirPoints) {
    struct Case {
        bool labels;
        double rotation;
    };
    for (const Case c : {Case{true, 0}, Case{true, M_PI / 2}, Case{false, M_PI / 2}}) {
        LabelGraph labelled;
        DataPlot::DataPlot::ScatterOptions options;
        options.labels = c.labels;
        options.labelOffset = 6;
        options.labelRotation = c.rotation;
        auto* points = dynamic_cast<ScatterPlot*>(labelled.plot.addScatterPlot(
            labelled.graph, QVariant("points"), std::optional<QColor>(Qt::green), std::nullopt, options));
        ASSERT_TRUE(points);
        const QImage image = labelled.render();
        EXPECT_EQ(points->labelOf(1, 5)->text, "peak");

        // The data source's label in its own colour, its near edge centred
        // above the point: 6 px with labels on, right on it and upright
        // without (offset and rotation are only taken with labels on).
        const QPointF peak = points->coordsToPixels(2, 5);
        const auto box = inkBox(image, QRect(0, 0, 300, 200), red);
        ASSERT_TRUE(box) << c.labels << c.rotation;
        const double offset = c.labels ? 6 : 0;
        if (c.labels && c.rotation != 0) {
            // Turned a quarter counter-clockwise about that point: it reads upwards, left of it.
            EXPECT_NEAR(box->right(), peak.x(), 2);
            EXPECT_NEAR(box->center().y(), peak.y() - offset, 2);
            EXPECT_GT(box->height(), box->width());
        } else {
            EXPECT_NEAR(box->bottom(), peak.y() - offset, 2);
            EXPECT_NEAR(box->center().x(), peak.x(), 2);
            EXPECT_GT(box->width(), box->height());
        }
        // With labels on the other points show their values in the theme's
        // foreground and no line joins the points; without, the line and no values.
        const QPointF first = points->coordsToPixels(1, 2);
        EXPECT_EQ(points->labelOf(0, 2).has_value(), c.labels);
        EXPECT_EQ(bool(inkBox(image, QRectF(first.x() - 12, first.y() - 30, 24, 24).toRect(), dark)), c.labels);
        EXPECT_EQ(bool(inkBox(image, QRect(0, 0, 300, 200), [](QColor k) { return k == QColor(Qt::green); })), !c.labels);
    }
}

TEST(PlotSeries, BarsFromTheirOwnBasesWithLabelsBeyondTheTips) {
    LabelGraph labelled;
    LabelPlot& plot = labelled.plot;
    QCPAxisRect* graph = labelled.graph;
    DataPlot::DataPlot::BarOptions options;
    options.basesVary = true;
    options.labels = true;
    options.labelOffset = 3;
    options.barWidth = 80; // not used when bases vary
    auto* bars = dynamic_cast<BarPlot*>(plot.addBarPlot(graph, QVariant("bars"), QColor(Qt::blue), std::nullopt, options));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->widthType(), QCPBars::wtPlotCoords);
    const QImage image = labelled.render();
    QCPAxis* x = graph->axis(QCPAxis::atBottom);
    QCPAxis* y = graph->axis(QCPAxis::atLeft);
    const QFontMetricsF metrics(plot.plotViews()[0]->font());

    struct Bar {
        double at, base, tip;
        bool labelAbove;
    };
    const Bar expected[] = {{1, 1, 4, true}, {2, 0, -3, false}, {3, 6, 8, true}};
    for (int i = 0; i < 3; ++i) {
        const Bar& b = expected[i];
        const QRectF rect = bars->barRect(i);
        EXPECT_NEAR(rect.top(), y->coordToPixel(std::max(b.base, b.tip)), 0.5) << i;
        EXPECT_NEAR(rect.bottom(), y->coordToPixel(std::min(b.base, b.tip)), 0.5) << i;
        EXPECT_NEAR(rect.center().x(), x->coordToPixel(b.at), 0.5) << i;
        // Filled from base to tip, nothing between the base and the axis.
        const int column = int(x->coordToPixel(b.at));
        EXPECT_TRUE(blue(image.pixelColor(column, int(y->coordToPixel((b.base + b.tip) / 2))))) << i;
        if (b.base > 0) EXPECT_FALSE(blue(image.pixelColor(column, int(y->coordToPixel(b.base / 2))))) << i;
        // The tip's value beyond the tip, away from the base: its box's near
        // edge 3 px off the tip (the digits' ink lies inside the box by the
        // font's descent below and the space over the digits above).
        const double tip = y->coordToPixel(b.tip);
        const QRect beyond = b.labelAbove ? QRectF(column - 15, tip - 23, 30, 20).toRect()
                                          : QRectF(column - 15, tip + 3, 30, 20).toRect();
        const auto label = inkBox(image, beyond, dark);
        ASSERT_TRUE(label) << i;
        if (b.labelAbove) {
            EXPECT_LE(label->bottom(), tip - 3 + 1) << i;
            EXPECT_GE(label->bottom(), tip - 3 - metrics.descent() - 1) << i;
        } else {
            EXPECT_GE(label->top(), tip + 3 - 1) << i;
            EXPECT_LE(label->top(), tip + 3 + metrics.ascent() - metrics.tightBoundingRect("3").height() + 1) << i;
        }
    }

    // Horizontal bars lie from base to tip along x, labels to the right of a tip beyond its base.
    options.horizontal = true;
    auto* lying = dynamic_cast<BarPlot*>(plot.addBarPlot(graph, QVariant("bars"), QColor(Qt::blue), std::nullopt, options));
    ASSERT_TRUE(lying);
    labelled.render();
    const QRectF first = lying->barRect(0);
    EXPECT_NEAR(first.left(), x->coordToPixel(1), 0.5);
    EXPECT_NEAR(first.right(), x->coordToPixel(4), 0.5);
    EXPECT_TRUE(lying->barRect(1).isValid());
}

namespace {

// Records whose x values do not ascend: points "points" at x = 5, 1, 3, 2, 4
// with y = 0 ... 4, the third (x = 3) labelled "three" in red; bars "bars" at
// x = 3, 1, 2 with tips 4, 2, 6 and bases 1, the common 0, 3.
class UnorderedPlot : public LabelPlot {
public:
    std::optional<double> number(const QVariant& id, int field, int index) const override {
        static constexpr double points[2][5] = {{5, 1, 3, 2, 4}, {0, 1, 2, 3, 4}};
        static constexpr double bars[3][3] = {{3, 1, 2}, {4, 2, 6}, {1, NAN, 3}};
        if (id == QVariant("points") && field < 2) return points[field][index];
        if (id == QVariant("bars") && field < 3 && !std::isnan(bars[field][index])) return bars[field][index];
        return std::nullopt;
    }
    int numberOfRecords(const QVariant& id) const override { return id == QVariant("points") ? 5 : 3; }
    std::optional<DataLabel> dataLabel(const QVariant& id, int index) const override {
        if (id == QVariant("points") && index == 2) return DataLabel{"three", false, QColor(Qt::red), 14};
        return std::nullopt;
    }
};

} // namespace

TEST(PlotSeries, RecordsOutOfOrderAreAllDrawnWithTheirOwnLabelsBasesAndLine) {
    QWidget container;
    container.resize(300, 200);
    UnorderedPlot plot;
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    QCPAxis* x = graph->axis(QCPAxis::atBottom);
    QCPAxis* y = graph->axis(QCPAxis::atLeft);
    const auto render = [&] { return plot.plotViews()[0]->toPixmap(300, 200).toImage(); };

    // Symbols over 2.5 ... 6: the three records there (x = 5, 3, 4) are all drawn.
    DataPlot::DataPlot::ScatterOptions symbols;
    symbols.symbols = true;
    symbols.symbolSize = 8;
    QCPGraph* points = plot.addScatterPlot(graph, QVariant("points"), std::optional<QColor>(), QColor(Qt::blue), symbols);
    ASSERT_TRUE(points);
    x->setRange(2.5, 6);
    y->setRange(-1, 5);
    QImage image = render();
    for (const auto& [px, py] : std::vector<std::pair<double, double>>{{5, 0}, {3, 2}, {4, 4}})
        EXPECT_TRUE(blue(image.pixelColor(points->coordsToPixels(px, py).toPoint()))) << px;
    int symbolsDrawn = 0; // runs of columns with blue in them
    bool inSymbol = false;
    for (int column = 0; column < 300; ++column) {
        const bool ink = bool(inkBox(image, QRect(column, 0, 1, 200), blue));
        if (ink && !inSymbol) ++symbolsDrawn;
        inSymbol = ink;
    }
    EXPECT_EQ(symbolsDrawn, 3);
    // The record's label stands above its own point.
    const auto label = inkBox(image, QRect(0, 0, 300, 200), red);
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->center().x(), points->coordsToPixels(3, 2).x(), 2);

    // A line joins the records in their own order: from (5, 0) to (1, 1)
    // through (3, 0.5), and not from (4, 4) to (5, 0) through (4.5, 2).
    graph->parentPlot()->removePlottable(points);
    QCPGraph* line = plot.addScatterPlot(graph, QVariant("points"), QColor(Qt::blue));
    ASSERT_TRUE(line);
    x->setRange(0, 6);
    image = render();
    const auto blueNear = [&](double px, double py) {
        const QPointF at = line->coordsToPixels(px, py);
        return bool(inkBox(image, QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3).toRect(),
                           [](QColor c) { return c.blue() > 200 && c.red() < 160; }));
    };
    EXPECT_TRUE(blueNear(3, 0.5));
    EXPECT_TRUE(blueNear(2.5, 2.5)); // from (3, 2) to (2, 3)
    EXPECT_FALSE(blueNear(4.5, 2));
    EXPECT_FALSE(blueNear(1.5, 2)); // (1, 1) to (2, 3) are not neighbours

    // Bars keep their own bases.
    DataPlot::DataPlot::BarOptions based;
    based.basesVary = true;
    auto* bars = dynamic_cast<BarPlot*>(plot.addBarPlot(graph, QVariant("bars"), QColor(Qt::blue), std::nullopt, based));
    ASSERT_TRUE(bars);
    x->setRange(0, 4);
    y->setRange(-1, 7);
    render();
    const struct { double at, base, tip; } expected[] = {{3, 1, 4}, {1, 0, 2}, {2, 3, 6}};
    for (int i = 0; i < 3; ++i) {
        const QRectF rect = bars->barRect(i);
        EXPECT_NEAR(rect.center().x(), x->coordToPixel(expected[i].at), 0.5) << i;
        EXPECT_NEAR(rect.bottom(), y->coordToPixel(expected[i].base), 0.5) << i;
        EXPECT_NEAR(rect.top(), y->coordToPixel(expected[i].tip), 0.5) << i;
    }
}

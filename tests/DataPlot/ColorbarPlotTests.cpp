/*
 * Tests the plot classes that place a colour bar beside a main graph, from view layout and axis
 * setup down to the rendered pixels. Two small subclasses supply a fixed colour code and build
 * views and graphs in reloadPlot(). Each test first hands a container to setPlotView(), after
 * which the views and graphs can be used; setupColorBar() and setupMainGraphAxes() then configure
 * them. The last two tests grab a view as an image and compare it with colours or tick positions
 * computed separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/ColorbarPlot.hpp"
#include "DataPlot/PlotColorTable.hpp"

using namespace DataPlot;

namespace {

class SymbolPlot : public XYColorbarPlot {
public:
    // The theme is set before a view exists, so the graphs made later can already use it.
    explicit SymbolPlot(SymbolColorCode code, PlotTheme theme = PlotTheme::black) : code_(code) { setTheme(theme); }
    SymbolColorCode colorCode() const override { return code_; }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        // Views come first because the graphs live in them: removing the views also removes the
        // graphs.
        embedColorBarViews();
        makeColorBarGraphs();
    }

private:
    SymbolColorCode code_;
};

class BarPlot : public BarColorbarPlot {
public:
    explicit BarPlot(BarColorCode code) : code_(code) {}
    BarColorCode colorCode() const override { return code_; }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedColorBarViews();
        makeColorBarGraphs();
    }

private:
    BarColorCode code_;
};

// The largest difference in a single channel, with alpha ignored: (10, 20, 30) and (12, 20, 27)
// are 3 apart.
int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

TEST(ColorbarPlot, ViewsAndLayout) {
    QWidget container;
    container.resize(500, 300);
    SymbolPlot sigma(SymbolColorCode::sigma);
    sigma.setPlotView(&container);
    ASSERT_EQ(sigma.plotViews().size(), 1u);
    // With no bar view beside it, the main view gets the full width.
    sigma.layoutColorBar(500, 300);
    EXPECT_EQ(sigma.mainHostingView()->geometry(), QRect(0, 0, 500, 300));
    EXPECT_EQ(sigma.colorBarGraph(), nullptr); // a colour code without a bar view: no graph
    SymbolPlot composition(SymbolColorCode::compositionType);
    QWidget other;
    other.resize(500, 300);
    composition.setPlotView(&other);
    EXPECT_EQ(composition.colorBarGraph(), nullptr);

    QWidget barContainer;
    barContainer.resize(500, 300);
    BarPlot rise(BarColorCode::riseTime);
    rise.setPlotView(&barContainer);
    ASSERT_EQ(rise.plotViews().size(), 2u);
    // At a width of 500 the bar view gets the right 100 pixels and starts exactly where the main
    // view ends.
    rise.layoutColorBar(500, 300);
    EXPECT_EQ(rise.mainHostingView()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(rise.colorBarHostingView()->geometry(), QRect(400, 0, 100, 300));

    // Removing the views takes their graphs along: nothing is left to set up.
    rise.removeColorBarViews();
    EXPECT_TRUE(rise.plotViews().empty());
    EXPECT_EQ(rise.mainGraph(), nullptr);
    EXPECT_EQ(rise.colorBarGraph(), nullptr);
    // There is no expectation here: the call has to return without touching the graph that is now
    // null, even though the definition is valid.
    rise.setupColorBar(rise.colorCode().colorBar({1, 10}));
}

TEST(ColorbarPlot, ColourBarAxis) {
    QWidget container;
    container.resize(500, 300);
    BarPlot charge(BarColorCode::impactCharge);
    charge.setPlotView(&container);
    auto bar = charge.colorCode().colorBar({1, 1000});
    ASSERT_TRUE(bar);
    charge.setupColorBar(bar);
    // This pointer is used again after the next setupColorBar() call, so that call must configure
    // the existing graph and not replace it.
    QCPAxis* y = charge.colorBarGraph()->axis(QCPAxis::atLeft);
    EXPECT_EQ(y->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(y->range(), QCPRange(1, 1000));
    EXPECT_EQ(y->label(), "Impact Charge (fC)");
    EXPECT_FALSE(charge.colorBarGraph()->background().isNull());

    // The range 5...6 differs from the 1...1000 already set, so applying a discrete definition to
    // the axis would show up.
    ColorBarDefinition discrete;
    discrete.type = ColorBarDefinition::AxisType::discrete;
    discrete.range = {5, 6};
    charge.setupColorBar(discrete);
    EXPECT_EQ(y->range(), QCPRange(1, 1000)); // untouched
    // An empty definition must be accepted too, as colour codes without a bar produce one.
    charge.setupColorBar(std::nullopt);

    SymbolPlot speed(SymbolColorCode::impactSpeed);
    QWidget other;
    other.resize(500, 300);
    speed.setPlotView(&other);
    speed.setupMainGraphAxes();
    EXPECT_EQ(speed.mainGraph()->axis(QCPAxis::atLeft)->range(), QCPRange(0, 10));
    EXPECT_EQ(speed.mainGraph()->axis(QCPAxis::atBottom)->range(), QCPRange(0, 1));
    EXPECT_TRUE(speed.mainGraph()->axis(QCPAxis::atTop)->visible());
}

TEST(ColorbarPlot, BarShowsTheTableFromTopToBottom) {
    QWidget container;
    container.resize(500, 300);
    BarPlot charge(BarColorCode::impactCharge);
    charge.setPlotView(&container);
    const auto definition = charge.colorCode().colorBar({1, 1000}, PlotCT::gmt21);
    ASSERT_TRUE(definition);
    charge.setupColorBar(definition);
    const QImage image = charge.colorBarHostingView()->grab().toImage();
    const PlotColorTable table(PlotCT::gmt21);
    // The table's bar stretched over the plot area as the plot area draws it
    // (one pixel up from its top edge).
    const QRect plotArea = charge.colorBarGraph()->rect();
    // Scaled with the same smooth transformation the plot uses, so that blended rows between two
    // colours match as well.
    const QImage bar = QPixmap::fromImage(table.colorBarBitmap(false))
                           .scaled(plotArea.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .toImage();
    // The plot area right of the value axis's minor ticks, clear of the frame.
    const QRect area = plotArea.adjusted(6, 1, -1, -1);
    // An empty area would meet the 97 percent check with 0 >= 0, so a minimum size is required
    // first.
    ASSERT_GE(area.width(), 2);
    ASSERT_GT(area.height(), 100);
    int asDrawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixelColor(x, y), bar.pixelColor(x - plotArea.left(), y - plotArea.top() + 1)) <= 2) ++asDrawn;
    // All but the rows of the value axis's major ticks.
    EXPECT_GE(asDrawn, area.width() * area.height() * 97 / 100) << "of " << area.width() * area.height();
    // The last colour at the top, the first at the bottom.
    const int x = area.center().x();
    // The tolerance is wider than above because this compares with the pure table colour, while
    // the row drawn near the edge may be blended by the scaling.
    EXPECT_LE(distance(image.pixelColor(x, area.top()), *table.color(table.count() - 1)), 10);
    EXPECT_LE(distance(image.pixelColor(x, area.bottom()), *table.color(0)), 10);
}

TEST(ColorbarPlot, MainGraphGridOnlyAtTheTickedAxes) {
    QWidget container;
    container.resize(500, 300);
    // The white theme lets the scans below treat every pixel that is not white as part of a line.
    SymbolPlot speed(SymbolColorCode::impactSpeed, PlotTheme::white);
    speed.setPlotView(&container);
    speed.setupMainGraphAxes();
    const QImage image = speed.mainHostingView()->grab().toImage();
    QCPAxisRect* graph = speed.mainGraph();
    // Horizontal lines stand only at the left axis's ticks (0 and 10 of the
    // 0...10 range it was set up for as 0...100, the plot area's edges): the
    // right axis has no ticks and so no grid. Vertical lines at the bottom
    // axis's ticks and minor ticks.
    const QRect area = graph->rect();
    // Three pixels off the middle, since a vertical grid line at 0.5 would run along the whole
    // scanned column and count as horizontal lines.
    const int column = area.left() + area.width() / 2 + 3;
    int horizontal = 0;
    // The margins leave out the lines at the plot area's edges, where the ticks 0 and 10 stand.
    for (int y = area.top() + 2; y <= area.bottom() - 12; ++y)
        if (image.pixelColor(column, y) != QColor(Qt::white)) ++horizontal;
    EXPECT_EQ(horizontal, 0);
    std::vector<int> expected;
    QCPAxis* bottom = graph->axis(QCPAxis::atBottom);
    QVector<double> ticks, subTicks;
    // Asking the axis's own ticker gives the positions it draws at, without repeating its step
    // rules here. The null pointer skips the labels, so the locale and number format do not
    // matter.
    bottom->ticker()->generate(bottom->range(), QLocale::c(), 'f', 0, ticks, &subTicks, nullptr);
    ASSERT_FALSE(subTicks.isEmpty());
    for (double t : ticks + subTicks) expected.push_back(int(std::floor(bottom->coordToPixel(t))));
    const int row = area.top() + area.height() / 2;
    for (int x = area.left() + 2; x <= area.right() - 2; ++x) {
        if (image.pixelColor(x, row) == QColor(Qt::white)) continue;
        // One pixel of slack covers the rounding between the computed coordinate and the drawn
        // line.
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [x](int at) { return std::abs(at - x) <= 1; }))
            << "grid at " << x;
    }
}

#include <gtest/gtest.h>

#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/DataPlot.hpp"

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

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "DataPlot/PlotAnnotation.hpp"

using namespace DataPlot;
using Alignment = PlotAnnotation::Alignment;

TEST(PlotAnnotation, NormalCoordinatesFollowTheAxes) {
    QCustomPlot plot;
    plot.xAxis->setRange(10, 20);
    plot.yAxis->setRange(0, 4);
    EXPECT_EQ(PlotAnnotation::dataPoint(PlotPoint{0.5, 1}, plot.axisRect()), (PlotPoint{15, 4}));
    plot.xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot.xAxis->setRange(1, 100);
    const auto log = PlotAnnotation::dataPoint(PlotPoint{0.5, 0}, plot.axisRect());
    ASSERT_TRUE(log);
    EXPECT_NEAR(log->x, 10, 1e-12);
    EXPECT_EQ(PlotAnnotation::dataPoint(std::nullopt, plot.axisRect()), std::nullopt);
    EXPECT_EQ(PlotAnnotation::dataPoint(PlotPoint{0, 0}, nullptr), std::nullopt);
}

TEST(PlotAnnotation, AddingAgainMovesTheLabelAndOneRemoveClearsIt) {
    QCustomPlot plot;
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    PlotAnnotation note({0.5, 0.5}, PlotAnnotation::Coordinates::normal, QColor(Qt::red), 14, QString("peak"),
                        QString("<b>ignored</b>"), Alignment::left);
    note.add(plot.axisRect());
    note.add(plot.axisRect());
    EXPECT_EQ(plot.itemCount(), 1);
    ASSERT_TRUE(note.item());
    EXPECT_EQ(note.item()->text(), "peak");
    EXPECT_EQ(note.item()->color(), QColor(Qt::red));
    EXPECT_EQ(note.item()->position->coords(), QPointF(5, 5));
    plot.xAxis->setRange(0, 20);
    note.updateLocation();
    EXPECT_EQ(note.item()->position->coords(), QPointF(10, 5));
    note.setLabel("valley");
    EXPECT_EQ(note.item()->text(), "valley");
    note.remove();
    EXPECT_EQ(plot.itemCount(), 0);
    EXPECT_FALSE(note.isOnGraph());

    PlotAnnotation rich({1, 2}, PlotAnnotation::Coordinates::data, Colours::Color(Colours::ColorCase::zomp), 12,
                        std::nullopt, QString("H<sub>2</sub>O"), Alignment::bottom);
    rich.add(plot.axisRect());
    ASSERT_TRUE(rich.item());
    EXPECT_EQ(rich.item()->text(), "H2O");
    EXPECT_EQ(rich.item()->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
    PlotAnnotation left({1, 2}, PlotAnnotation::Coordinates::data, QColor(Qt::blue), 12, QString("x"), std::nullopt,
                        Alignment::left);
    left.add(plot.axisRect());
    EXPECT_EQ(left.item()->positionAlignment(), rich.item()->positionAlignment());
}

TEST(PlotMarker, Records) {
    const auto box = PlotMarker::box({1, 3}, {2, 5});
    ASSERT_EQ(box.numberOfRecords(), 6);
    const std::pair<double, double> corners[] = {{1, 2}, {3, 2}, {3, 5}, {1, 5}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(box.number(0, i), corners[i].first) << i;
        EXPECT_EQ(box.number(1, i), corners[i].second) << i;
    }
    EXPECT_EQ(box.number(0, 5), std::nullopt);
    EXPECT_EQ(box.number(0, 6), std::nullopt);
    EXPECT_EQ(box.number(2, 0), std::nullopt);

    const auto line = PlotMarker::horizontalLine({4, 9}, 7);
    EXPECT_EQ(line.numberOfRecords(), 2);
    EXPECT_EQ(line.number(0, 0), 4);
    EXPECT_EQ(line.number(0, 1), 9);
    EXPECT_EQ(line.number(0, 5), 9);
    EXPECT_EQ(line.number(1, 1), 7);
    EXPECT_EQ(line.x, 1);
    EXPECT_EQ(line.xValues()[2], std::nullopt);
    const auto vertical = PlotMarker::verticalLine({0, 2}, 3);
    EXPECT_EQ(vertical.yValues()[1], 2);
    EXPECT_EQ(vertical.boxXValues()[0], std::nullopt);

    auto symbol = PlotMarker::symbol(1, 2, std::nullopt);
    EXPECT_EQ(symbol.labelColor(), std::nullopt);
    symbol.nsColor = QColor(Qt::green);
    EXPECT_EQ(symbol.labelColor(), QColor(Qt::green));
    symbol.color = Colours::Color(Colours::ColorCase::zomp);
    EXPECT_EQ(symbol.labelColor(), QColor(57, 167, 142));
}

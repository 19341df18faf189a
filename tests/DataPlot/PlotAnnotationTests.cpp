/*
 * Checks text labels on plots: where they land, their colour, font and alignment, and what happens
 * when they are added twice, moved or removed. Positions given as fractions of the axes are turned
 * into data coordinates, linearly or in decades, and stored on an item of the QCustomPlot; plain
 * text becomes a QCPItemText and rich text a RichTextItem. Marker records and colour bar entries
 * are checked as further sources of labels. One test also renders the plot to find the painted
 * text.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "DataPlot/ColorBarDefinition.hpp"
#include "DataPlot/DataPlot.hpp"
#include "DataPlot/PlotAnnotation.hpp"
#include "DataPlot/RichTextItem.hpp"
#include "SinglePanelPlot.hpp"

using namespace DataPlot;
using Alignment = PlotAnnotation::Alignment;

TEST(PlotAnnotation, NormalCoordinatesFollowTheAxes) {
    QCustomPlot plot;
    plot.xAxis->setRange(10, 20);
    plot.yAxis->setRange(0, 4);
    // x = 10 + 0.5 * 10 = 15 and y = 0 + 1 * 4 = 4.
    EXPECT_EQ(PlotAnnotation::dataPoint(PlotPoint{0.5, 1}, plot.axisRect()), (PlotPoint{15, 4}));
    plot.xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot.xAxis->setRange(1, 100);
    // On a logarithmic axis the fraction is taken in decades: 1 * (100 / 1)^0.5 = 10.
    const auto log = PlotAnnotation::dataPoint(PlotPoint{0.5, 0}, plot.axisRect());
    ASSERT_TRUE(log);
    EXPECT_NEAR(log->x, 10, 1e-12);
    // A missing point or axis rect gives no result instead of a default position.
    EXPECT_EQ(PlotAnnotation::dataPoint(std::nullopt, plot.axisRect()), std::nullopt);
    EXPECT_EQ(PlotAnnotation::dataPoint(PlotPoint{0, 0}, nullptr), std::nullopt);
}

TEST(PlotAnnotation, AddingAgainMovesTheLabelAndOneRemoveClearsIt) {
    QCustomPlot plot;
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    // Both texts are given, and the plain one wins.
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
    // The item holds data coordinates, so it stays at 5 after the axis changes until
    // updateLocation works out 0.5 * 20 = 10.
    note.updateLocation();
    EXPECT_EQ(note.item()->position->coords(), QPointF(10, 5));
    note.setLabel("valley");
    EXPECT_EQ(note.item()->text(), "valley");
    note.remove();
    EXPECT_EQ(plot.itemCount(), 0);
    EXPECT_FALSE(note.isOnGraph());

    // Without a plain label the rich text is used, in a RichTextItem, and item() stays null.
    PlotAnnotation rich({1, 2}, PlotAnnotation::Coordinates::data, Colours::Color(Colours::ColorCase::zomp), 12,
                        std::nullopt, QString("H<sub>2</sub>O"), Alignment::bottom);
    rich.add(plot.axisRect());
    ASSERT_TRUE(rich.richTextItem());
    EXPECT_EQ(rich.item(), nullptr);
    EXPECT_EQ(rich.richTextItem()->plainText(), "H2O");
    EXPECT_EQ(rich.richTextItem()->html(), "H<sub>2</sub>O"); // formatting kept
    EXPECT_EQ(rich.richTextItem()->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
    rich.setAttributedLabel("CO<sub>2</sub>");
    EXPECT_EQ(rich.richTextItem()->plainText(), "CO2");
    rich.setLabel("ignored"); // a rich-text label has no plain text to replace
    PlotAnnotation left({1, 2}, PlotAnnotation::Coordinates::data, QColor(Qt::blue), 12, QString("x"), std::nullopt,
                        Alignment::left);
    left.add(plot.axisRect());
    // Left and bottom alignment share one anchor, the lower left corner of the text.
    EXPECT_EQ(left.item()->positionAlignment(), rich.richTextItem()->positionAlignment());
}

TEST(PlotMarker, Records) {
    const auto box = PlotMarker::box({1, 3}, {2, 5});
    ASSERT_EQ(box.numberOfRecords(), 6);
    // The outline runs round the corners and repeats the first one to close. number takes the
    // field first, 0 for x and 1 for y, then the record.
    const std::pair<double, double> corners[] = {{1, 2}, {3, 2}, {3, 5}, {1, 5}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(box.number(0, i), corners[i].first) << i;
        EXPECT_EQ(box.number(1, i), corners[i].second) << i;
    }
    // Record 5 is counted but holds no value, record 6 lies past the end, and there is no field 2.
    EXPECT_EQ(box.number(0, 5), std::nullopt);
    EXPECT_EQ(box.number(0, 6), std::nullopt);
    EXPECT_EQ(box.number(2, 0), std::nullopt);

    const auto line = PlotMarker::horizontalLine({4, 9}, 7);
    EXPECT_EQ(line.numberOfRecords(), 2);
    EXPECT_EQ(line.number(0, 0), 4);
    EXPECT_EQ(line.number(0, 1), 9);
    // Unlike a box, a line gives its last value for a record past its two: record 5 is 9 again.
    EXPECT_EQ(line.number(0, 5), 9);
    EXPECT_EQ(line.number(1, 1), 7);
    EXPECT_EQ(line.x, 1);
    // The entry after the two ends is there but empty.
    EXPECT_EQ(line.xValues()[2], std::nullopt);
    const auto vertical = PlotMarker::verticalLine({0, 2}, 3);
    EXPECT_EQ(vertical.yValues()[1], 2);
    EXPECT_EQ(vertical.boxXValues()[0], std::nullopt);

    auto symbol = PlotMarker::symbol(1, 2, std::nullopt);
    // color wins over nsColor, and with neither there is no label colour. The fields are set from
    // the weaker to the stronger so that each step shows.
    EXPECT_EQ(symbol.labelColor(), std::nullopt);
    symbol.nsColor = QColor(Qt::green);
    EXPECT_EQ(symbol.labelColor(), QColor(Qt::green));
    symbol.color = Colours::Color(Colours::ColorCase::zomp);
    EXPECT_EQ(symbol.labelColor(), QColor(57, 167, 142));
}

TEST(TextAnnotations, AnchorsColoursAndSides) {
    QWidget container;
    container.resize(300, 200);
    SinglePanelPlot plot(PlotTheme::print);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    QCustomPlot* view = plot.plotViews()[0];
    graph->axis(QCPAxis::atBottom)->setRange(1, 100);
    graph->axis(QCPAxis::atLeft)->setRange(0, 4);

    using Options = DataPlot::DataPlot::TextAnnotationOptions;
    Options relative;
    relative.relativeLocation = std::array<double, 2>{0.5, 0.5};
    plot.addTextAnnotation("linear", graph, relative);
    // Items are numbered in the order they were added, so the indexes below shift if another label
    // is added in between.
    auto* item = qobject_cast<QCPItemText*>(view->item(0));
    ASSERT_TRUE(item);
    // 1 + 0.5 * (100 - 1) = 50.5.
    EXPECT_DOUBLE_EQ(item->position->coords().x(), 50.5);
    EXPECT_EQ(item->color(), QColor(Qt::black)); // the theme's foreground
    EXPECT_EQ(item->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom); // above and to the right
    EXPECT_EQ(item->padding(), QMargins(2, 2, 2, 2));

    graph->axis(QCPAxis::atBottom)->setScaleType(QCPAxis::stLogarithmic);
    // A copy that has a location as well, to show which of the two is used.
    Options both = relative;
    both.location = std::array<float, 2>{7, 3};
    both.color = QColor(Qt::red);
    both.fontSize = 20;
    plot.addTextAnnotation("log", graph, relative);
    EXPECT_NEAR(qobject_cast<QCPItemText*>(view->item(1))->position->coords().x(), 10, 1e-9); // in decades
    plot.addTextAnnotation("given", graph, both);
    auto* given = qobject_cast<QCPItemText*>(view->item(2));
    EXPECT_EQ(given->position->coords(), QPointF(7, 3)); // the location wins
    EXPECT_EQ(given->color(), QColor(Qt::red));
    EXPECT_EQ(given->font().pixelSize(), 20);
    plot.addTextAnnotation("nowhere", graph, Options{});
    EXPECT_EQ(view->itemCount(), 4); // without a point it is still added
    // A null axis rect adds nothing, so the next label is item 4.
    plot.addTextAnnotation("none", nullptr, both);
    EXPECT_EQ(view->itemCount(), 4);

    // Rich text keeps its formatting and hangs below its point.
    graph->axis(QCPAxis::atBottom)->setScaleType(QCPAxis::stLinear);
    graph->axis(QCPAxis::atBottom)->setRange(0, 10);
    plot.addAttributedTextAnnotation("<span style='color:#ff0000'>H<sub>2</sub>O</span>", graph,
                                     std::array<float, 2>{5, 2}, std::nullopt);
    auto* rich = dynamic_cast<RichTextItem*>(view->item(4));
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->plainText(), "H2O");
    EXPECT_EQ(rich->positionAlignment(), Qt::AlignLeft | Qt::AlignTop);
    // Pixel positions depend on the viewport at the last replot. Giving it the size of the image
    // below lets the label's box be used directly as image coordinates.
    view->setViewport(QRect(0, 0, 300, 200)); // as when drawn at that size
    view->replot();
    const QPointF anchorPixel = rich->position->pixelPosition();
    const QRectF box = rich->boundingRect();
    // Top alignment puts the upper edge of the box on the anchor with no gap.
    EXPECT_DOUBLE_EQ(box.top(), anchorPixel.y());
    // Red pixels are painted inside the label's box.
    const QImage image = view->toPixmap(300, 200).toImage();
    bool red = false;
    for (int y = int(box.top()); y < int(box.bottom()) && !red; ++y)
        for (int x = int(box.left()); x < int(box.right()) && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for antialiased edges, and both loops stop at the first hit.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

TEST(PlotMarker, LabelsOnGraphsAndAxes) {
    QCustomPlot plot;
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    const auto plain = PlotMarker::labelledSymbol(2, 3, "Fe", 16.0f, true, std::nullopt, QColor(Qt::blue));
    auto* text = qobject_cast<QCPItemText*>(plain.addLabel(plot.axisRect()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Fe");
    EXPECT_EQ(text->color(), QColor(Qt::blue));
    EXPECT_EQ(text->font().pixelSize(), 16);
    EXPECT_EQ(text->position->coords(), QPointF(2, 3));
    const auto axisLabel = plain.xAxisLabel();
    ASSERT_TRUE(axisLabel);
    // For the x axis the tick is the marker's x, 2, and the offset its y, 3; for the y axis the
    // tick is its y.
    EXPECT_EQ(axisLabel->tickLocation, 2);
    EXPECT_EQ(axisLabel->offset, 3);
    // A quarter turn in radians, compared in float precision.
    EXPECT_FLOAT_EQ(float(axisLabel->rotation), 1.5707962f);
    EXPECT_EQ(plain.yAxisLabel()->tickLocation, 3);
    const auto layer = plain.labelLayer(); // the data label of the marker's records
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->text, "Fe");
    EXPECT_FALSE(layer->richText);
    EXPECT_EQ(layer->color, QColor(Qt::blue));
    EXPECT_EQ(layer->fontSize, 16.0f);

    const auto rich = PlotMarker::attributedSymbol(4, 5, "<i>m</i>/z", false, std::nullopt);
    auto* richItem = dynamic_cast<RichTextItem*>(rich.addLabel(plot.axisRect()));
    ASSERT_TRUE(richItem);
    EXPECT_EQ(richItem->plainText(), "m/z");
    EXPECT_FALSE(rich.xAxisLabel()); // axis labels are plain labels only
    EXPECT_TRUE(rich.labelLayer()->richText);
    EXPECT_EQ(rich.labelLayer()->color, std::nullopt); // its colours come with it
    // A symbol without text has neither a data label nor an item.
    EXPECT_FALSE(PlotMarker::symbol(1, 1, std::nullopt).labelLayer());
    EXPECT_EQ(PlotMarker::symbol(1, 1, std::nullopt).addLabel(plot.axisRect()), nullptr);
    EXPECT_EQ(plain.addLabel(nullptr), nullptr);
    // A line's label stands at its first record.
    auto line = PlotMarker::verticalLine({1, 8}, 6, QString("t0"));
    // The records run from (6, 1) to (6, 8), the constant x being the second argument.
    EXPECT_EQ(qobject_cast<QCPItemText*>(line.addLabel(plot.axisRect()))->position->coords(), QPointF(6, 1));
}

TEST(ColorBarDefinition, ItemLabelsStandInAColumn) {
    ColorBarDefinition bar;
    // Without items the list is empty, even though a point is given.
    EXPECT_TRUE(bar.itemAnnotations({0.1, 0.9}).empty());
    bar.items = std::vector<std::pair<QColor, QString>>{{QColor(Qt::red), "Fe"}, {QColor(Qt::blue), "Mg"}};
    const auto labels = bar.itemAnnotations({0.1, 0.9});
    ASSERT_EQ(labels.size(), 2u);
    // The second label stands 0.05 below the given point: 0.9 - 0.05 = 0.85, with x unchanged.
    EXPECT_EQ(labels[1]->location, (PlotPoint{0.1, 0.85}));
    EXPECT_EQ(labels[1]->coordinates, PlotAnnotation::Coordinates::normal);
    EXPECT_EQ(labels[1]->color, QColor(Qt::blue));
    EXPECT_EQ(labels[1]->fontSize, 14);
    EXPECT_EQ(labels[1]->label, "Mg");
    EXPECT_EQ(labels[1]->alignment, PlotAnnotation::Alignment::left);
}

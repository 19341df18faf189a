/*
 * Applies data to three catalogue plots hosted in a shown view, and reads the result back through
 * the plot's own queries and the underlying QCustomPlot objects. Passing no value clears a plot,
 * which must leave its axes or theme in place. The pie is checked by its pixels, since its drawing
 * order and colours show only in the rendered image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <qcustomplot.h>

#include "DataPlot/PlotbedView.hpp"
#include "app/catalog/EventCatalogCategoriesPlotData.hpp"
#include "app/ui/catalog/EventCatalogCategoriesPlot.hpp"
#include "app/ui/catalog/EventCatalogRatePlot.hpp"
#include "app/ui/catalog/EventCatatalogEventPlot.hpp"

using namespace Corvale;

namespace {

const QVariant values(::DataPlot::plotIdentifier(::DataPlot::DefaultPlotIdentifier::values));
const QVariant errors(::DataPlot::plotIdentifier(::DataPlot::DefaultPlotIdentifier::errors));

// Keeps a plot and the view that shows it together. The plot must stay declared before the view,
// because members are initialised in that order and the view's initialiser uses the plot.
template <typename Plot> struct Hosted {
    std::shared_ptr<Plot> plot = std::make_shared<Plot>();
    DataPlot::PlotbedView view{plot};
    Hosted() {
        view.resize(300, 140);
        view.show();
        // The plots are used only after the window is exposed, so that they have been given a real
        // size.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, 120000));
    }
};

// Gives the first axis rectangle, or null while the plot has none.
QCPAxisRect* graphOf(const ::DataPlot::DataPlot& plot) {
    return plot.plotGraphs().empty() ? nullptr : plot.plotGraphs().front();
}

TEST(CatalogPlots, RateBarsAndEmptyAxes) {
    Hosted<EventCatalogRatePlot> hosted;
    auto& plot = *hosted.plot;
    // Without data the plot still builds a graph, with fixed ranges and nothing drawn in it.
    plot.apply(std::nullopt);
    ASSERT_TRUE(plot.graph());
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atBottom)->range(), QCPRange(0, 1));
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atLeft)->range(), QCPRange(0, 10));
    EXPECT_EQ(plot.graph()->plottables().size(), 0);
    EXPECT_EQ(plot.numberOfRecords(values), 0);

    EventCatalogRatePlotData data;
    // Eleven bins lie one unit apart from 2460000.5, the last of them with height 0. It still
    // counts as a bar and as a record.
    for (int k = 0; k < 11; ++k) {
        data.x.push_back(2460000.5 + k);
        data.y.push_back(k == 10 ? 0 : 10);
    }
    data.xRange = {2460000, 2460011};
    data.yRange = {0, 11};
    data.xBin = 1;
    plot.apply(data);
    ASSERT_TRUE(plot.graph());
    ASSERT_EQ(plot.graph()->plottables().size(), 1);
    auto* bars = qobject_cast<QCPBars*>(plot.graph()->plottables().front());
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->data()->size(), 11);
    EXPECT_EQ(plot.numberOfRecords(values), 11);
    // The arguments are plot, field and record: field 1 of record 3 is its height 10, and field 2
    // is 0 here.
    EXPECT_EQ(plot.number(values, 2, 7), 0);
    EXPECT_EQ(plot.number(values, 1, 3), 10);
    EXPECT_FALSE(plot.number(values, 5, 0)); // an unknown field answers nothing
    EXPECT_FALSE(plot.number(errors, 0, 0));
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atLeft)->label(), "Rate");
}

TEST(CatalogPlots, EventPlotStemsAndFixedRanges) {
    Hosted<EventCatatalogEventPlot> hosted;
    auto& plot = *hosted.plot;
    plot.apply(std::nullopt);
    ASSERT_TRUE(plot.graph());
    EXPECT_EQ(plot.graph()->plottables().size(), 0);
    EXPECT_EQ(plot.numberOfRecords(values), 0);
    const auto x = plot.graph()->axis(QCPAxis::atBottom)->range();
    EXPECT_NEAR(x.lower, -1.5, 1e-9);
    EXPECT_NEAR(x.upper, 5, 1e-9);
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atLeft)->range(), QCPRange(0, 1.2));
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atLeft)->label(), "Amplitude");

    EventCatatalogEventPlotData data;
    // Each stem takes three entries: its foot, its tip and a gap that keeps it unconnected to the
    // next. Two stems give six records.
    data.xPeaks = {1.0, 1.0, std::nullopt, 7.0, 7.0, std::nullopt};
    data.yPeaks = {0.0f, 1.0f, std::nullopt, 0.0f, 2.0f, std::nullopt};
    data.annotations.resize(2);
    plot.apply(data);
    ASSERT_EQ(plot.graph()->plottables().size(), 1);
    EXPECT_EQ(plot.annotationCount(), 2u);
    EXPECT_EQ(plot.numberOfRecords(values), 6);
    // Record 4 is the tip of the second stem. Its height 2 exceeds the axis end 1.2, which makes
    // the range check below meaningful.
    EXPECT_EQ(plot.number(values, 1, 4), 2.0);
    EXPECT_FALSE(plot.number(values, 1, 5)); // a gap
    EXPECT_FALSE(plot.number(values, 2, 0));
    EXPECT_FALSE(plot.number(errors, 0, 0));
    // The ranges do not follow the data.
    EXPECT_EQ(plot.graph()->axis(QCPAxis::atLeft)->range(), QCPRange(0, 1.2));
    EXPECT_TRUE(plot.eventPlotData());
    plot.apply(std::nullopt);
    EXPECT_EQ(plot.graph()->plottables().size(), 0);
    EXPECT_EQ(plot.annotationCount(), 0u);
}

// Three categories 1, 2, 5 with shares 0.5, 0.3, 0.2: drawn counter-clockwise
// from twelve o'clock in reversed order, so that clockwise from the top the
// right half is scarlet (category 1), then yellow-orange, then fern.
TEST(CatalogPlots, CategoriesPieDrawingOrderAndFills) {
    Hosted<EventCatalogCategoriesPlot> hosted;
    hosted.view.resize(150, 140);
    auto& plot = *hosted.plot;
    const auto palette = categoryPalette();
    const EventCatalogCategoriesPlotData data({0.5, 0.3, 0.2}, {"1", "2", "5"}, {palette[0], palette[1], palette[2]},
                                              ::DataPlot::PlotTheme::black);
    plot.apply(data);
    EXPECT_EQ(plot.numberOfSlices(), 3);
    // Slice 0 is the last one given, with its share as a percentage: 0.2 becomes 20.
    EXPECT_EQ(plot.sliceValue(0), 20);
    EXPECT_EQ(plot.sliceLabel(0), "5");
    ASSERT_FALSE(plot.plotViews().empty());
    QCustomPlot* view = plot.plotViews().front();
    // The layout needs a size before the replot, or there would be no pie to sample.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->width() > 0 && view->height() > 0; }, 120000));
    view->replot();
    const QImage image = view->grab().toImage();
    const QRectF area = graphOf(plot)->rect();
    const QPointF c = area.center();
    const double r = std::min(area.width(), area.height()) * 0.45;
    // Samples the image at a clockwise angle from the top. Since y grows downwards the cosine is
    // subtracted: 90 degrees lies right of the centre, 0 degrees above it. The point is scaled by
    // the device pixel ratio because the image may hold several pixels per logical one.
    const auto colour = [&](double clockwiseDegrees, double fraction) {
        const double a = clockwiseDegrees * M_PI / 180;
        const QPoint p(int(std::lround(c.x() + std::sin(a) * r * fraction)),
                       int(std::lround(c.y() - std::cos(a) * r * fraction)));
        return image.pixelColor(p * image.devicePixelRatio());
    };
    const auto qcolour = [](const Colours::PlatformColor& p) {
        return QColor::fromRgbF(float(p.red), float(p.green), float(p.blue));
    };
    // Three steps of 255 per channel allow for rounding in the colour conversion and drawing.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    };
    // Clockwise the shares cover 0 to 180, 180 to 288 and 288 to 360 degrees, so 90, 230 and 325
    // lie well inside their slices.
    EXPECT_TRUE(near(colour(90, 0.8), qcolour(palette[0]))) << colour(90, 0.8).name().toStdString();
    EXPECT_TRUE(near(colour(230, 0.8), qcolour(palette[1]))) << colour(230, 0.8).name().toStdString();
    EXPECT_TRUE(near(colour(325, 0.8), qcolour(palette[2]))) << colour(325, 0.8).name().toStdString();
    // The white slice border at the boundary between scarlet and fern (twelve o'clock).
    EXPECT_TRUE(near(colour(0, 0.8), QColor(Qt::white))) << colour(0, 0.8).name().toStdString();

    plot.apply(std::nullopt);
    EXPECT_EQ(plot.numberOfSlices(), 0);
    // Clearing the data keeps the theme that came with it.
    EXPECT_EQ(plot.theme(), ::DataPlot::PlotTheme::black);
}

} // namespace

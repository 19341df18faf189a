/*
 * Renders a pie of four fixed values and checks slice colours by reading single pixels, then PDF
 * output and an empty pie. The subclass supplies count, values, colours and labels through
 * overrides, and setPlotView builds the view that draws them.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include "DataPlot/PiePlot.hpp"
#include "DataPlot/PlotColorTable.hpp"

using namespace DataPlot;

namespace {

class Categories : public PiePlot {
public:
    // The zero and NAN add nothing, so the total is 4: three quarters for slice 0 and one quarter
    // for slice 1.
    std::vector<double> values = {3, 1, 0, NAN};
    int numberOfSlices() const override { return int(values.size()); }
    double sliceValue(int i) const override { return values[size_t(i)]; }
    // Slice 1 gives no colour of its own, so it is drawn in plotColor(1).
    std::optional<QColor> sliceColor(int i) const override {
        return i == 0 ? std::optional(QColor(255, 0, 0)) : std::nullopt;
    }
    std::optional<QString> sliceLabel(int i) const override { return QString("C%1").arg(i); }
};

} // namespace

TEST(PiePlot, PaintsSlicesInProportion) {
    QWidget container;
    container.resize(300, 300);
    Categories pie;
    pie.setPlotView(&container);
    ASSERT_EQ(pie.plotViews().size(), 1u);
    ASSERT_TRUE(pie.chart());
    EXPECT_EQ(pie.drawnSliceColor(1), qColor(plotColor(1)));
    const QImage image = pie.plotViews()[0]->toPixmap(300, 300).toImage();
    const QRect area = pie.plotGraphs()[0]->rect();
    const QPoint centre = area.center();
    // A fifth of the shorter side, 60 for a side of 300, which keeps the samples inside the pie.
    const int r = int(std::min(area.width(), area.height()) * 0.4 * 0.5);
    // Three quarters red (clockwise from twelve o'clock), the last quarter the second colour.
    EXPECT_EQ(image.pixelColor(centre.x() + r, centre.y() + 2), QColor(255, 0, 0)); // three o'clock side
    EXPECT_EQ(image.pixelColor(centre.x() - 3, centre.y() + r), QColor(255, 0, 0)); // six o'clock side
    // Left and up from the centre lies between nine and twelve o'clock, past the 270 degrees of
    // slice 0.
    EXPECT_EQ(image.pixelColor(centre.x() - r, centre.y() - r / 2), qColor(plotColor(1)));

    QTemporaryDir dir;
    pie.writePDF(dir.filePath("pie.pdf"), QRectF(0, 0, 300, 300));
    EXPECT_TRUE(QFile::exists(dir.filePath("pie.pdf")));
    EXPECT_THROW(pie.writePDF(dir.filePath("no/such/pie.pdf"), QRectF(0, 0, 300, 300)), PlotError);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/pie.pdf")));

    Categories empty;
    // Cleared before setPlotView, so the pie is built with no slices.
    empty.values.clear();
    QWidget other;
    other.resize(100, 100);
    empty.setPlotView(&other);
    empty.plotViews()[0]->toPixmap(100, 100); // nothing to draw, no fault
}

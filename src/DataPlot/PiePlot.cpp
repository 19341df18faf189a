/*
 * Shows a pie chart as a custom item on the plot's single graph. reloadPlot() rebuilds the hosting
 * view, hides the graph's axes and grids and creates the item. On a repaint the item asks the plot
 * for its style, values, colours and labels, so changed data shows at the next replot. The text
 * colour is the exception: it is fixed when the item is made, so a new theme colour needs
 * reloadPlot().
 */
#include "DataPlot/PiePlot.hpp"

#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/PlotColorTable.hpp"

namespace DataPlot {
namespace {

// The pie, painted into the graph's rect: slices clockwise from twelve
// o'clock in proportion to their values (non-positive and non-finite values
// take no room), labels at the middle of their slices.
class PieChartItem : public QCPAbstractItem {
public:
    // QCPAbstractItem registers the item with the plot, which then owns and deletes it. The source
    // is borrowed and must outlive the item.
    PieChartItem(QCustomPlot* plot, const PiePlot* source, QColor textColor)
        : QCPAbstractItem(plot), source_(source), textColor_(textColor) {
        // Labels sit outside the pie by default, in boxes 120 pixels wide, so clipping to the rect
        // could cut them off.
        setClipToAxisRect(false);
    }
    // QCustomPlot reads a negative distance as no hit, so a click cannot select the pie.
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    void draw(QCPPainter* painter) override {
        const QCPAxisRect* rect = parentPlot()->axisRect();
        if (!rect) return;
        const QRectF area = rect->rect();
        const PieStyle style = source_->pieStyle();
        const double radius = std::min(area.width(), area.height()) * style.radiusFraction;
        const double side = radius * 2;
        const QRectF pie(area.center().x() - radius, area.center().y() - radius, side, side);
        double total = 0;
        const int n = source_->numberOfSlices();
        for (int i = 0; i < n; ++i) total += weight(i);
        if (!(total > 0)) return;
        double start = 90.0; // degrees, counter-clockwise from three o'clock
        const double direction = style.clockwise ? -1.0 : 1.0;
        painter->setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < n; ++i) {
            const double span = direction * 360.0 * weight(i) / total;
            // An empty slice leaves start alone. Colours and labels go by the source index, so
            // skipping it does not shift those of later slices.
            if (span == 0) continue;
            painter->setPen(QPen(style.borderColor.value_or(textColor_), style.borderWidth));
            painter->setBrush(source_->drawnSliceColor(i));
            // Qt takes angles in sixteenths of a degree, with negative spans running clockwise. A
            // first slice worth 1 of 4 has a span of -90 and is drawn from 1440 over -1440.
            painter->drawPie(pie, int(std::lround(start * 16)), int(std::lround(span * 16)));
            if (const auto label = source_->sliceLabel(i); label && !label->isEmpty()) {
                // For that quarter slice the middle is 45 degrees, up and to the right. The sine
                // is subtracted because y grows downwards on screen.
                const double middle = (start + span / 2) * M_PI / 180;
                const QPointF at(pie.center().x() + std::cos(middle) * radius * style.labelRadius,
                                 pie.center().y() - std::sin(middle) * radius * style.labelRadius);
                painter->setPen(textColor_);
                painter->drawText(QRectF(at.x() - 60, at.y() - 10, 120, 20), Qt::AlignCenter, *label);
            }
            start += span;
        }
    }

private:
    double weight(int i) const {
        const double v = source_->sliceValue(i);
        return std::isfinite(v) && v > 0 ? v : 0;
    }
    const PiePlot* source_;
    QColor textColor_;
};

} // namespace

QColor PiePlot::drawnSliceColor(int index) const { return sliceColor(index).value_or(qColor(::DataPlot::plotColor(index))); }

void PiePlot::reloadPlot() {
    removeHostingViews();
    // Cleared ahead of the early returns, so chart() gives null when no view or graph comes about.
    chart_ = nullptr;
    embedHostingViews(1, 0, 0);
    if (plotViews().empty()) return;
    QCustomPlot* view = plotViews()[0];
    QCPAxisRect* graph = makeGraph(view);
    if (!graph) return;
    for (QCPAxis* axis : graph->axes()) axis->setVisible(false);
    for (QCPAxis* axis : graph->axes()) axis->grid()->setVisible(false);
    chart_ = new PieChartItem(view, this, qColor(themeForegroundColor()));
    view->replot();
}

} // namespace DataPlot

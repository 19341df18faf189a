/*
 * Draws an axis whose title can be shifted, and swaps a plot's default axes for such axes.
 * QCustomPlot has no setting for the shift, so draw() paints the axis twice: first without its
 * title, then with the title alone under a moved painter. replaceDefaultAxes() must also renew the
 * pointers the plot and the rect hold to the old axes.
 */
#include "DataPlot/PlotAxis.hpp"

namespace DataPlot {

PlotAxis::PlotAxis(QCPAxisRect* rect, AxisType type) : QCPAxis(rect, type) {}

// The rect takes ownership of the new axis, which must be built for the same rect and side that it
// is added to.
QCPAxis* PlotAxis::add(QCPAxisRect* rect, AxisType type) { return rect->addAxis(type, new PlotAxis(rect, type)); }

void PlotAxis::replaceDefaultAxes(QCustomPlot& plot) {
    QCPAxisRect* rect = plot.axisRect();
    if (!rect) return;
    QCPAxis* replaced[4] = {};
    const AxisType sides[4] = {atBottom, atLeft, atTop, atRight};
    for (int i = 0; i < 4; ++i) {
        QCPAxis* old = rect->axis(sides[i]);
        // A missing axis or one already replaced is kept as it is, so calling this again does no
        // harm.
        if (!old || dynamic_cast<PlotAxis*>(old)) {
            replaced[i] = old;
            continue;
        }
        // Read before removeAxis(), which deletes the old axis along with its grid.
        const bool visible = old->visible();
        const bool tickLabels = old->tickLabels();
        QCPLayer* layer = old->layer();
        QCPLayer* gridLayer = old->grid()->layer();
        const bool grid = old->grid()->visible();
        const bool subGrid = old->grid()->subGridVisible();
        const QPen zeroLine = old->grid()->zeroLinePen();
        rect->removeAxis(old);
        QCPAxis* axis = add(rect, sides[i]);
        axis->setVisible(visible);
        axis->setTickLabels(tickLabels);
        axis->setLayer(layer);
        axis->grid()->setLayer(gridLayer);
        axis->grid()->setVisible(grid);
        axis->grid()->setSubGridVisible(subGrid);
        axis->grid()->setZeroLinePen(zeroLine);
        replaced[i] = axis;
    }
    // Code that reaches the axes through the plot's members would otherwise miss the new ones.
    // Dragging and zooming below need the same renewal.
    plot.xAxis = replaced[0];
    plot.yAxis = replaced[1];
    plot.xAxis2 = replaced[2];
    plot.yAxis2 = replaced[3];
    rect->setRangeDragAxes(replaced[0], replaced[1]);
    rect->setRangeZoomAxes(replaced[0], replaced[1]);
}

void PlotAxis::draw(QCPPainter* painter) {
    if (titleDisplacement_.isNull() || mLabel.isEmpty()) {
        QCPAxis::draw(painter);
        return;
    }
    // Everything but the title where QCustomPlot puts it ...
    const QString title = mLabel;
    // Set directly, since setLabel() would also discard the cached margin and force a new layout
    // calculation.
    mLabel.clear();
    QCPAxis::draw(painter);
    mLabel = title;
    // ... then the title alone, moved. The axis painter still holds this
    // frame's ticks and tick labels, which keep the title's place; they are
    // drawn invisibly (and uncached, so no cached label shows).
    mAxisPainter->label = title;
    // These pens need no restoring: QCPAxis::draw() sets them afresh from the axis's settings on
    // its next run.
    mAxisPainter->basePen = QPen(Qt::NoPen);
    mAxisPainter->tickPen = QPen(Qt::NoPen);
    mAxisPainter->subTickPen = QPen(Qt::NoPen);
    mAxisPainter->tickLabelColor = Qt::transparent;
    // The endings are the axis's own settings, not this frame's: put back.
    const QCPLineEnding lowerEnding = mAxisPainter->lowerEnding;
    const QCPLineEnding upperEnding = mAxisPainter->upperEnding;
    mAxisPainter->lowerEnding = QCPLineEnding();
    mAxisPainter->upperEnding = QCPLineEnding();
    painter->save();
    const QCPPainter::PainterModes modes = painter->modes();
    painter->setMode(QCPPainter::pmNoCaching, true);
    // The displacement counts y upwards and the painter downwards, so (5, 10) becomes a shift of
    // (5, -10).
    painter->translate(titleDisplacement_.x(), -titleDisplacement_.y());
    mAxisPainter->draw(painter);
    // QCPPainter's save() and restore() do not cover its modes, so they are put back by hand.
    painter->setModes(modes);
    painter->restore();
    mAxisPainter->lowerEnding = lowerEnding;
    mAxisPainter->upperEnding = upperEnding;
}

} // namespace DataPlot

#include "DataPlot/ColorbarPlot.hpp"

#include <qcustomplot.h>

namespace DataPlot {
namespace {

// The top and right axes mirror the bottom and left ones on the rect's edges.
void frameAxes(QCPAxisRect* graph) {
    for (auto [primary, mirror] : {std::pair{QCPAxis::atBottom, QCPAxis::atTop}, std::pair{QCPAxis::atLeft, QCPAxis::atRight}}) {
        QCPAxis* from = graph->axis(primary);
        QCPAxis* to = graph->axis(mirror);
        to->setVisible(true);
        to->setScaleType(from->scaleType());
        to->setRange(from->range());
        to->setBasePen(from->basePen());
        to->setTicks(false);
        to->setTickLabels(false);
    }
}

} // namespace

void ColorbarPlot::removeColorBarViews() {
    removeHostingViews();
    mainHostingView_ = nullptr;
    colorBarHostingView_ = nullptr;
}

void ColorbarPlot::embedColorBarViews() {
    removeColorBarViews();
    if (!plotView()) return;
    mainHostingView_ = addHostingView();
    if (showsColorBar()) colorBarHostingView_ = addHostingView();
    layoutHostingViews();
}

void ColorbarPlot::makeColorBarGraphs() {
    makeMainGraph();
    makeColorBarGraph();
}

void ColorbarPlot::makeMainGraph() { mainGraph_ = makeGraph(mainHostingView_, {0, 0, 0, 0}, {70, 20, 20, 50}); }

void ColorbarPlot::makeColorBarGraph() {
    if (!hasColorCode()) return;
    colorBarGraph_ = makeGraph(colorBarHostingView_, {0, 0, 0, 0}, {50, 20, 20, 50});
}

void ColorbarPlot::layoutColorBar(int width, int height) {
    const int bar = showsColorBar() ? colorBarWidth : 0;
    if (mainHostingView_) mainHostingView_->setGeometry(0, 0, width - bar, height);
    if (bar && colorBarHostingView_) colorBarHostingView_->setGeometry(width - bar, 0, bar, height);
}

void ColorbarPlot::layoutHostingViews() {
    if (plotView()) layoutColorBar(plotView()->width(), plotView()->height());
}

void ColorbarPlot::setupMainGraphAxes() {
    if (!mainGraph_) return;
    XAxisOptions bottom;
    bottom.title = QString();
    bottom.titleOffset = 18;
    setupXAxis(mainGraph_, 0, 1, 1, bottom);
    YAxisOptions left;
    setupYAxis(mainGraph_, 0, 100, 1, left);
    // The right axis is set up last, so the y range is 0 to 10.
    mainGraph_->axis(QCPAxis::atLeft)->setRange(0, 10);
    mainGraph_->axis(QCPAxis::atBottom)->setScaleType(QCPAxis::stLinear);
    mainGraph_->axis(QCPAxis::atLeft)->setScaleType(QCPAxis::stLinear);
    frameAxes(mainGraph_);
}

void ColorbarPlot::setupColorBar(const std::optional<ColorBarDefinition>& definition) {
    if (!colorBarGraph_ || !definition) return;
    if (definition->type == ColorBarDefinition::AxisType::discrete) return;
    XAxisOptions bottom;
    bottom.hideLabels = true;
    bottom.ticks = false;
    setupXAxis(colorBarGraph_, 0, 1, 1, bottom);
    YAxisOptions left;
    left.title = definition->title;
    left.gridLines = false;
    QCPAxis* y = colorBarGraph_->axis(QCPAxis::atLeft);
    y->setScaleType(definition->type == ColorBarDefinition::AxisType::log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (definition->type == ColorBarDefinition::AxisType::log)
        y->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    setupYAxis(colorBarGraph_, definition->range.x0, definition->range.x1, 1, left);
    if (definition->type == ColorBarDefinition::AxisType::log) {
        y->setScaleType(QCPAxis::stLogarithmic);
        y->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    }
    if (definition->formatter == ColorBarDefinition::FormatterType::empty) y->setTickLabels(false);
    frameAxes(colorBarGraph_);
    const QImage bar = PlotColorTable(definition->colorTable).colorBarBitmap(false);
    if (!bar.isNull()) colorBarGraph_->setBackground(QPixmap::fromImage(bar), true, Qt::IgnoreAspectRatio);
}

} // namespace DataPlot

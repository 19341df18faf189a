/*
 * Arranges a main graph with an optional colour bar of fixed width on its right, and sets up the
 * axes of both. Hosting views come first, from embedColorBarViews(); makeColorBarGraphs() then
 * creates the graphs in them, and the setup methods return early while their graph is missing. The
 * colour bar's scale, title and picture come from a ColorBarDefinition.
 */
#include "DataPlot/ColorbarPlot.hpp"

#include <qcustomplot.h>

#include "Support/formatting/Formatter.hpp"

namespace DataPlot {

QCPAxisRect* ColorbarPlot::mainGraph() const { return mainGraph_.data(); }
QCPAxisRect* ColorbarPlot::colorBarGraph() const { return colorBarGraph_.data(); }

void ColorbarPlot::removeColorBarViews() {
    removeHostingViews();
    // Cleared along with the removal because layoutColorBar() tests these pointers before moving
    // the views.
    mainHostingView_ = nullptr;
    colorBarHostingView_ = nullptr;
}

void ColorbarPlot::embedColorBarViews() {
    // Old views go first, so repeated calls don't pile them up, and they are gone even when there
    // is no plot view.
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
    // A hidden bar counts as width 0, which gives the main view the full width.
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
    QCPAxis* bottomAxis = setupXAxis(mainGraph_, 0, 1, 1, bottom);
    XAxisOptions top;
    top.hideLabels = true;
    top.ticks = false;
    top.newAxis = true;
    QCPAxis* topAxis = setupXAxis(mainGraph_, 0, 1, 1, top);
    YAxisOptions left;
    QCPAxis* leftAxis = setupYAxis(mainGraph_, 0, 100, 1, left);
    YAxisOptions right;
    right.ticks = false;
    right.newAxis = true;
    // Set up last, so the y range is 0 to 10.
    QCPAxis* rightAxis = setupYAxis(mainGraph_, 0, 10, 1, right);
    positionFrameAxes(mainGraph_, {bottomAxis, topAxis, leftAxis, rightAxis}, ScaleType::linear, ScaleType::linear);
}

void ColorbarPlot::setupColorBar(const std::optional<ColorBarDefinition>& definition) {
    if (!colorBarGraph_ || !definition) return;
    // A discrete definition has no continuous scale to draw, so the graph keeps its current axes
    // and background.
    if (definition->type == ColorBarDefinition::AxisType::discrete) return;
    XAxisOptions bottom;
    bottom.hideLabels = true;
    bottom.ticks = false;
    QCPAxis* bottomAxis = setupXAxis(colorBarGraph_, 0, 1, 1, bottom);
    // Copied from the bottom axis, so the top edge also has neither labels nor ticks.
    XAxisOptions top = bottom;
    top.newAxis = true;
    QCPAxis* topAxis = setupXAxis(colorBarGraph_, 0, 1, 1, top);
    YAxisOptions left;
    left.title = definition->title;
    left.gridLines = false;
    left.formatter = definition->numberFormatter();
    const double from = definition->range.x0;
    const double to = definition->range.x1;
    // Both vertical axes take the same limits, so the frame's right edge matches the labelled left
    // one.
    QCPAxis* leftAxis = setupYAxis(colorBarGraph_, from, to, 1, left);
    YAxisOptions right;
    right.ticks = false;
    right.newAxis = true;
    QCPAxis* rightAxis = setupYAxis(colorBarGraph_, from, to, 1, right);
    const FrameAxes axes{bottomAxis, topAxis, leftAxis, rightAxis};
    positionFrameAxes(colorBarGraph_, axes, ScaleType::linear, ScaleType::linear);
    // A logarithmic bar has its axes positioned a second time with a logarithmic y scale. Its
    // range must then be positive, as the ranges from BarColorCode::range() are.
    if (definition->type == ColorBarDefinition::AxisType::log)
        positionFrameAxes(colorBarGraph_, axes, ScaleType::linear, ScaleType::logarithmic);
    // The table as the plot area's picture, stretched over it once.
    const QImage bar = PlotColorTable(definition->colorTable).colorBarBitmap(false);
    // Ignoring the aspect ratio lets the picture fill the narrow plot area from end to end; a null
    // image leaves the background as it was.
    if (!bar.isNull()) colorBarGraph_->setBackground(QPixmap::fromImage(bar), true, Qt::IgnoreAspectRatio);
}

} // namespace DataPlot

/*
 * Prepares a plot in two steps: the first function replaces the container's hosting views with a
 * single one and makes a graph in it, and the second gives that graph its four axes. The first may
 * return null, so test the graph before passing it on.
 */
#include "app/ui/catalog/CatalogPlotFrame.hpp"

#include <qcustomplot.h>

namespace Corvale {

QCPAxisRect* makeCatalogGraph(::DataPlot::DataPlot& plot, std::array<double, 4> plotAreaPaddings) {
    plot.removeHostingViews();
    if (!plot.plotView()) return nullptr;
    plot.embedHostingViews(1, 0, 0);
    // front() below needs at least one view.
    if (plot.plotViews().empty()) return nullptr;
    return plot.makeGraph(plot.plotViews().front(), {0, 0, 0, 0}, plotAreaPaddings);
}

void addCatalogPlotFrame(::DataPlot::DataPlot& plot, QCPAxisRect* graph, std::array<double, 2> x, double xScale,
                         std::array<double, 2> y, const ::DataPlot::DataPlot::XAxisOptions& bottom,
                         const ::DataPlot::DataPlot::YAxisOptions& left, bool rightMinorGrid) {
    ::DataPlot::DataPlot::XAxisOptions top;
    top.newAxis = true;
    top.hideLabels = true;
    top.ticks = false;
    ::DataPlot::DataPlot::YAxisOptions right;
    right.newAxis = true;
    right.ticks = false;
    right.minorGridLines = rightMinorGrid;
    ::DataPlot::DataPlot::FrameAxes frame;
    // Opposite axes get the same range and scale, so positions on the top and right match the
    // bottom and left.
    frame.bottom = plot.setupXAxis(graph, x[0], x[1], xScale, bottom);
    frame.top = plot.setupXAxis(graph, x[0], x[1], xScale, top);
    frame.left = plot.setupYAxis(graph, y[0], y[1], 1, left);
    frame.right = plot.setupYAxis(graph, y[0], y[1], 1, right);
    plot.positionFrameAxes(graph, frame, ::DataPlot::ScaleType::linear, ::DataPlot::ScaleType::linear);
}

} // namespace Corvale

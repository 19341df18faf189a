#pragma once
// What the Event Catalog window's XY plots (rate and event peaks) share:
// one hosting view filling the plot's container with one graph (no graph
// paddings), and a closed frame of four axes: the given bottom and left
// axes, a top axis with grid lines but without labels or ticks, and a right
// axis without ticks, placed at the ranges' ends on linear scales.

#include <array>

#include "DataPlot/DataPlot.hpp"

class QCustomPlot;
class QCPAxisRect;

namespace Corvale {

// The graph of a new single hosting view; none without a container.
QCPAxisRect* makeCatalogGraph(::DataPlot::DataPlot& plot, std::array<double, 4> plotAreaPaddings);

void addCatalogPlotFrame(::DataPlot::DataPlot& plot, QCPAxisRect* graph, std::array<double, 2> x, double xScale,
                         std::array<double, 2> y, const ::DataPlot::DataPlot::XAxisOptions& bottom,
                         const ::DataPlot::DataPlot::YAxisOptions& left, bool rightMinorGrid);

} // namespace Corvale

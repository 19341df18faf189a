#pragma once
// The plot-side vocabulary of the housekeeping trend window's models, free of
// any toolkit: a point in plot coordinates, a mouse action on the plot, the
// plot itself and the interaction that decides what a click means. The
// plotting layer fills `HKTrendsPlot` and `PlotInteraction` (the time-range
// pick is one).

#include <functional>
#include <memory>
#include <string>

namespace Corvale {

// A point in plot coordinates.
struct PlotPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// A mouse action on the plot, with its point in plot coordinates.
struct MousePlotAction {
    enum class Action { rightMouseDown, rightMouseUp, mouseDown, mouseUp, mouseMoved };
    Action action = Action::mouseUp;
    PlotPoint point;
};

// The trend window's plot, as the plotting layer keeps it.
class HKTrendsPlot {
  public:
    virtual ~HKTrendsPlot() = default;
};

// What a click handed to an interaction may act on: the plot, the panel the
// click hit, and setters of the window title and of the tracking flag.
struct HKTrendsPlotInteractionContext {
    std::weak_ptr<HKTrendsPlot> plot;
    int panel = 0;
    std::function<void(const std::string&)> setWindowTitle;
    std::function<void(bool)> setIsTracking;
};

// An interaction in progress on the plot.
class PlotInteraction {
  public:
    virtual ~PlotInteraction() = default;
    virtual void click(HKTrendsPlotInteractionContext& context, double x, double y) = 0;
};

} // namespace Corvale

#pragma once
// The plot-side vocabulary of the housekeeping trend window's models, free of
// any toolkit: a point in plot coordinates, a mouse action on the plot, the
// plot itself and the interaction that decides what a click means. The
// plotting layer fills `HKTrendsPlot` and `PlotInteraction` (the time-range
// pick is one).

#include <functional>
#include <memory>
#include <optional>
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
    PlotPoint location; // in the window content, origin top left
};

// A mouse event over the plot: its position in the window (origin top left,
// y down) and, while the window content is known, in the content.
struct PlotMouseEvent {
    PlotPoint windowPosition;
    std::optional<PlotPoint> contentPosition;
    double contentHeight = 0;
};

// The trend window's plot, as the plotting layer keeps it: which panel and
// which data point lie under an event, and the vertical markers of a panel.
class HKTrendsPlotBase {
  public:
    // The series id and the panel index under an event.
    struct Hit {
        int id = 0;
        int pannel = 0;
    };
    virtual ~HKTrendsPlotBase() = default;
    virtual std::optional<Hit> panel(const PlotMouseEvent& event) const {
        (void)event;
        return std::nullopt;
    }
    // The data value under the event in a panel, (0, 0) outside the data.
    virtual std::optional<PlotPoint> dataPoint(int panel, const PlotMouseEvent& event) const {
        (void)panel;
        (void)event;
        return std::nullopt;
    }
    virtual void setVerticalMarker(std::optional<int> panel, double x) {
        (void)panel;
        (void)x;
    }
    virtual void setPermanentVerticalMarker(std::optional<int> panel, double x) {
        (void)panel;
        (void)x;
    }
    virtual void moveVerticalMarker(int panel, const PlotMouseEvent& event) {
        (void)panel;
        (void)event;
    }
    // Takes the moving and the permanent vertical marker off the panel.
    virtual void removeVerticalMarkers(int panel) { (void)panel; }
};

// What a click handed to an interaction may act on: the plot, the panel the
// click hit, and setters of the window title and of the tracking flag.
struct HKTrendsPlotInteractionContext {
    std::weak_ptr<HKTrendsPlotBase> plot;
    int panel = 0;
    std::function<void(const std::string&)> setWindowTitle;
    std::function<void(bool)> setIsTracking;
};

// An interaction in progress on the plot.
class PlotInteraction {
  public:
    virtual ~PlotInteraction() = default;
    virtual void click(HKTrendsPlotInteractionContext& context, double x, double y) = 0;
    // Whether the moving vertical marker follows the mouse while it runs.
    virtual bool movesVerticalMarker() const { return false; }
};

} // namespace Corvale

#pragma once
// Mouse picks on a graph: one point, a number of points, or an x range
// between two clicks. While a pick runs the viewer shows its prompt as the
// window title, raises its tracking flag and lets a marker follow the mouse;
// the interaction acts on the viewer only through a context, and hands the
// result to its completion. The housekeeping-trend viewer picks time windows
// with `VerticalRangeInteraction`.

#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace DataPlot {

enum class MouseAction { rightMouseDown, rightMouseUp, mouseDown, mouseUp, mouseMoved };
enum class MouseModeMarker { none, vertical, horizontal, both };

// A mouse action with its position in plot coordinates and in the hosting view.
struct MousePlotAction {
    MouseAction action;
    PlotPoint point;
    QPointF location;
};
struct MousePanelPlotAction {
    MouseAction action;
    PlotPoint point;
    QPointF location;
    int id; // the panel the event fell in
};

// What an interaction may do to its viewer.
class PlotInteractionContext {
public:
    virtual ~PlotInteractionContext() = default;
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void setIsTracking(bool tracking) = 0;
    virtual void showVerticalMarker(double x) = 0;
    virtual void showPermanentVerticalMarker(double x) = 0;
    virtual void removeMarkers() = 0;
};

class PlotInteraction {
public:
    virtual ~PlotInteraction() = default;
    virtual QString title() const = 0;
    virtual MouseModeMarker markerUpdate() const = 0;
    virtual void start(PlotInteractionContext& context) = 0;
    virtual void pointSelected(PlotPoint point, PlotInteractionContext& context) = 0;
    virtual void cancel(PlotInteractionContext& context) = 0;

protected:
    // Tracking on, the prompt shown.
    void begin(PlotInteractionContext& context) const;
    // Tracking off, no prompt, markers removed.
    static void finish(PlotInteractionContext& context);
};

class MultiPointInteraction : public PlotInteraction {
public:
    using Completion = std::function<void(const std::vector<PlotPoint>&)>;
    using OnStart = std::function<void(PlotInteractionContext&)>;
    using OnPoint = std::function<std::optional<MouseModeMarker>(int, PlotPoint, PlotInteractionContext&)>;

    MultiPointInteraction(QString title, MouseModeMarker markerUpdate, int count, OnStart onStartMarker,
                          OnPoint onPointSelected, Completion completion);
    QString title() const override { return title_; }
    MouseModeMarker markerUpdate() const override { return markerUpdate_; }
    void start(PlotInteractionContext& context) override;
    void pointSelected(PlotPoint point, PlotInteractionContext& context) override;
    void cancel(PlotInteractionContext& context) override;
    const std::vector<PlotPoint>& points() const { return points_; }

private:
    QString title_;
    MouseModeMarker markerUpdate_;
    int count_;
    Completion completion_;
    OnStart onStartMarker_;
    OnPoint onPointSelected_;
    std::vector<PlotPoint> points_;
};

class PointInteraction : public PlotInteraction {
public:
    PointInteraction(QString title, MouseModeMarker markerUpdate,
                     std::function<void(PlotInteractionContext&)> onStartMarker,
                     std::function<void(PlotPoint)> completion);
    QString title() const override { return title_; }
    MouseModeMarker markerUpdate() const override { return markerUpdate_; }
    void start(PlotInteractionContext& context) override;
    void pointSelected(PlotPoint point, PlotInteractionContext& context) override;
    void cancel(PlotInteractionContext& context) override { finish(context); }

private:
    QString title_;
    MouseModeMarker markerUpdate_;
    std::function<void(PlotInteractionContext&)> onStartMarker_;
    std::function<void(PlotPoint)> completion_;
};

// Two clicks give (first x, second x), in click order.
class VerticalRangeInteraction : public PlotInteraction {
public:
    VerticalRangeInteraction(QString title, std::optional<QString> secondaryTitle,
                             std::function<void(PlotRange)> completion);
    QString title() const override { return title_; }
    MouseModeMarker markerUpdate() const override { return MouseModeMarker::vertical; }
    void start(PlotInteractionContext& context) override { begin(context); }
    void pointSelected(PlotPoint point, PlotInteractionContext& context) override;
    void cancel(PlotInteractionContext& context) override;
    std::optional<double> startX() const { return startX_; }

private:
    QString title_;
    std::optional<QString> secondaryTitle_;
    std::optional<double> startX_;
    std::function<void(PlotRange)> completion_;
};

} // namespace DataPlot

template <>
struct Support::EnumTable<DataPlot::MouseAction> {
    using M = DataPlot::MouseAction;
    static constexpr std::array<Support::EnumEntry<M, std::string_view>, 5> entries{{
        {M::rightMouseDown, "rightMouseDown", "rightMouseDown"},
        {M::rightMouseUp, "rightMouseUp", "rightMouseUp"},
        {M::mouseDown, "mouseDown", "mouseDown"},
        {M::mouseUp, "mouseUp", "mouseUp"},
        {M::mouseMoved, "mouseMoved", "mouseMoved"},
    }};
};

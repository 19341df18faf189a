/*
 * Runs mouse picks as small state machines driven by clicks. Starting raises the tracking flag and
 * shows the prompt, each click reaches `pointSelected`, and the last click needed calls the
 * completion before `finish` resets the viewer. Cancelling takes the same reset without calling
 * the completion. Collected points and the first x of a range live in the interaction and are
 * emptied after either ending, so one object can serve another pick.
 */
#include "DataPlot/PlotInteraction.hpp"

#include <algorithm>

namespace DataPlot {

void PlotInteraction::begin(PlotInteractionContext& context) const {
    context.setIsTracking(true);
    context.setWindowTitle(title());
}

void PlotInteraction::finish(PlotInteractionContext& context) {
    context.setIsTracking(false);
    context.setWindowTitle(QString());
    context.removeMarkers();
}

// The count is raised to at least 1, so a count of 0 or -2 behaves like a single-point pick.
MultiPointInteraction::MultiPointInteraction(QString title, MouseModeMarker markerUpdate, int count,
                                             OnStart onStartMarker, OnPoint onPointSelected, Completion completion)
    : title_(std::move(title)), markerUpdate_(markerUpdate), count_(std::max(count, 1)),
      completion_(std::move(completion)), onStartMarker_(std::move(onStartMarker)),
      onPointSelected_(std::move(onPointSelected)) {}

void MultiPointInteraction::start(PlotInteractionContext& context) {
    begin(context);
    if (onStartMarker_) onStartMarker_(context);
}

// The point is stored before the hook runs, so the hook's number counts from 1 and includes the
// current click. A marker it returns replaces the current one; an empty result leaves it
// unchanged.
void MultiPointInteraction::pointSelected(PlotPoint point, PlotInteractionContext& context) {
    points_.push_back(point);
    if (onPointSelected_)
        if (const auto marker = onPointSelected_(int(points_.size()), point, context)) markerUpdate_ = *marker;
    if (int(points_.size()) >= count_) {
        // The completion receives a reference to the stored list, so clearing has to wait until it
        // returns; a receiver that needs the points later must copy them.
        if (completion_) completion_(points_);
        finish(context);
        points_.clear();
    }
}

void MultiPointInteraction::cancel(PlotInteractionContext& context) {
    finish(context);
    points_.clear();
}

PointInteraction::PointInteraction(QString title, MouseModeMarker markerUpdate,
                                   std::function<void(PlotInteractionContext&)> onStartMarker,
                                   std::function<void(PlotPoint)> completion)
    : title_(std::move(title)), markerUpdate_(markerUpdate), onStartMarker_(std::move(onStartMarker)),
      completion_(std::move(completion)) {}

void PointInteraction::start(PlotInteractionContext& context) {
    begin(context);
    if (onStartMarker_) onStartMarker_(context);
}

void PointInteraction::pointSelected(PlotPoint point, PlotInteractionContext& context) {
    if (completion_) completion_(point);
    finish(context);
}

VerticalRangeInteraction::VerticalRangeInteraction(QString title, std::optional<QString> secondaryTitle,
                                                   std::function<void(PlotRange)> completion)
    : title_(std::move(title)), secondaryTitle_(std::move(secondaryTitle)), completion_(std::move(completion)) {}

// The empty or filled `startX_` tells the first click from the second. Clicks at x = 8 and then 3
// give the range (8, 3), unsorted.
void VerticalRangeInteraction::pointSelected(PlotPoint point, PlotInteractionContext& context) {
    if (!startX_) {
        startX_ = point.x;
        if (secondaryTitle_) context.setWindowTitle(*secondaryTitle_);
        context.showPermanentVerticalMarker(point.x);
        return;
    }
    const PlotRange range(*startX_, point.x);
    if (completion_) completion_(range);
    finish(context);
    startX_.reset();
}

void VerticalRangeInteraction::cancel(PlotInteractionContext& context) {
    finish(context);
    startX_.reset();
}

} // namespace DataPlot

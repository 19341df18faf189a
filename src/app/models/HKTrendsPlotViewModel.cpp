/*
 * Turns mouse events on the trend plot into clicks for a running interaction and into the state
 * that pop-overs read. handle() finds the panel and data point and publishes the action; the
 * debouncer lets the last action of a burst through, and click() queues it for the interaction.
 * selectTimeRange() starts an interaction, whose completion leads to finishInteraction().
 */
#include "app/models/HKTrendsPlotViewModel.hpp"

#include <algorithm>

#include "Support/core/concurrency/MainQueue.hpp"

namespace Corvale {

HKTrendsPlotViewModel::HKTrendsPlotViewModel(std::shared_ptr<DelayScheduler> scheduler)
    : scheduler_(std::move(scheduler)) {}

// The subscription is made here and not in the constructor, since weak_from_this() yields nothing
// until a shared_ptr owns the model.
std::shared_ptr<HKTrendsPlotViewModel> HKTrendsPlotViewModel::make(std::shared_ptr<DelayScheduler> scheduler) {
    auto model = std::make_shared<HKTrendsPlotViewModel>(std::move(scheduler));
    model->observeChanges();
    return model;
}

void HKTrendsPlotViewModel::observeChanges() {
    std::weak_ptr<HKTrendsPlotViewModel> weak = weak_from_this();
    debouncer_ = std::make_shared<Debouncer<MousePlotAction>>(scheduler_, debounceInterval,
                                                              [weak](const MousePlotAction& action) {
                                                                  // Tested after the debounce, so a press within 0.05
                                                                  // s of a release displaces that release and no click
                                                                  // follows.
                                                                  if (action.action != MousePlotAction::Action::mouseUp)
                                                                      return;
                                                                  if (const auto model = weak.lock())
                                                                      model->click(action);
                                                              });
    subscriptions.push_back(
        mouseClickAction.sink([debouncer = debouncer_](const MousePlotAction& action) { debouncer->send(action); }));
}

HKTrendsPlotInteractionContext HKTrendsPlotViewModel::context(int panel) {
    std::weak_ptr<HKTrendsPlotViewModel> weak = weak_from_this();
    return {plot, panel,
            [weak](const std::string& title) {
                if (const auto model = weak.lock()) model->setWindowTitle(title);
            },
            [weak](bool tracking) {
                if (const auto model = weak.lock()) model->setIsTracking(tracking);
            }};
}

void HKTrendsPlotViewModel::click(const MousePlotAction& action) {
    if (!activeInteraction || !pannel) return;
    auto context = this->context(pannel->pannel);
    // The task holds its own reference to the interaction, which therefore outlives
    // finishInteraction() dropping the model's reference, even in the middle of the click.
    Support::MainQueue::async([interaction = activeInteraction, context, point = action.point]() mutable {
        interaction->click(context, point.x, point.y);
    });
}

} // namespace Corvale

namespace Corvale {

void HKTrendsPlotViewModel::handle(const std::optional<PlotMouseEvent>& newEvent, MousePlotAction::Action action) {
    using Action = MousePlotAction::Action;
    if (!newEvent || !newEvent->contentPosition) return;
    // Stored before the plot is consulted, for moves too, because selectTimeRange() looks up its
    // panel from this event.
    event = newEvent;
    if (action == Action::mouseMoved) {
        if (activeInteraction && activeInteraction->movesVerticalMarker() && plot && pannel)
            plot->moveVerticalMarker(pannel->pannel, *event);
        return;
    }
    if (!plot) return;
    const PlotPoint location{event->contentPosition->x, event->contentPosition->y};
    const auto hit = plot->panel(*event);
    if (!hit) {
        // A press or release outside the panels forgets the last panel; a debounced click
        // delivered after that is dropped by click().
        pannel.reset();
        return;
    }
    pannel = Panel{hit->id, hit->pannel};
    const auto point = plot->dataPoint(hit->pannel, *event);
    if (!point) return;
    switch (action) {
    case Action::rightMouseDown:
        mouseClickAction.send({action, *point, location});
        rightClickPoint = *point;
        break;
    case Action::rightMouseUp:
    case Action::mouseDown:
        mouseClickAction.send({action, *point, location});
        break;
    case Action::mouseUp:
        mouseClickAction.send({action, *point, location});
        // The location is set before the click value is published, so that whoever reacts to the
        // value finds popoverAnchor() already at this click.
        mouseClickPoint = location;
        setMouseClickDataValue(std::make_pair(*point, hit->id));
        break;
    case Action::mouseMoved:
        break;
    }
}

bool HKTrendsPlotViewModel::selectTimeRange(const InteractionMaker& makeInteraction, const std::string& title,
                                            RangeCompletion completion) {
    // A second pick is refused while one runs; the running one keeps its title and marker.
    if (activeInteraction || !plot || !event) return false;
    const auto hit = plot->panel(*event);
    if (!hit) return false;
    auto context = this->context(hit->pannel);
    std::weak_ptr<HKTrendsPlotViewModel> weak = weak_from_this();
    auto interaction = makeInteraction([weak, completion](double from, double to) {
        const auto model = weak.lock();
        if (!model) return;
        // Picks may come in either order: 20 and then 5 is reported as 5 to 20. The interaction
        // still counts as running during the completion, so a new pick started from there is
        // refused.
        if (completion) completion(std::min(from, to), std::max(from, to));
        model->finishInteraction();
    });
    // Checked before any state changes, so a maker that returns null leaves tracking, title and
    // marker as they were.
    if (!interaction) return false;
    activeInteraction = interaction;
    context.setIsTracking(true);
    context.setWindowTitle(title);
    plot->setVerticalMarker(hit->pannel, rightClickPoint.x);
    return true;
}

void HKTrendsPlotViewModel::finishInteraction() {
    activeInteraction.reset();
    setIsTracking(false);
    setWindowTitle("");
    if (pannel && plot) plot->removeVerticalMarkers(pannel->pannel);
}

// A click at (300, 50) in a 400 by 200 host view gives (0.75, 0.25), and one at x 450 is clamped
// to 1. With a size of 1 or less the value is not divided but taken as a fraction already. Without
// a click or a size the anchor is the centre.
PlotPoint HKTrendsPlotViewModel::popoverAnchor() const {
    if (!mouseClickPoint || !plotbedSize) return {0.5, 0.5};
    const auto fraction = [](double value, double size) {
        return std::clamp(size > 1 ? value / size : value, 0.0, 1.0);
    };
    return {fraction(mouseClickPoint->x, plotbedSize->x), fraction(mouseClickPoint->y, plotbedSize->y)};
}

// At x 100 of 400 the anchor is 0.25 and the arrow leads; exactly half the width does not count as
// leading.
bool HKTrendsPlotViewModel::popoverArrowLeading() const {
    if (!mouseClickPoint || !plotbedSize) return false;
    return popoverAnchor().x < 0.5;
}

} // namespace Corvale

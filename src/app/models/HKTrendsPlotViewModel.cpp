#include "app/models/HKTrendsPlotViewModel.hpp"

#include "Support/core/concurrency/MainQueue.hpp"

namespace Corvale {

HKTrendsPlotViewModel::HKTrendsPlotViewModel(std::shared_ptr<DelayScheduler> scheduler)
    : scheduler_(std::move(scheduler)) {}

std::shared_ptr<HKTrendsPlotViewModel> HKTrendsPlotViewModel::make(std::shared_ptr<DelayScheduler> scheduler) {
    auto model = std::make_shared<HKTrendsPlotViewModel>(std::move(scheduler));
    model->observeChanges();
    return model;
}

void HKTrendsPlotViewModel::observeChanges() {
    std::weak_ptr<HKTrendsPlotViewModel> weak = weak_from_this();
    debouncer_ = std::make_shared<Debouncer<MousePlotAction>>(scheduler_, debounceInterval,
                                                              [weak](const MousePlotAction& action) {
                                                                  if (action.action != MousePlotAction::Action::mouseUp)
                                                                      return;
                                                                  if (const auto model = weak.lock())
                                                                      model->click(action);
                                                              });
    subscriptions.push_back(
        mouseClickAction.sink([debouncer = debouncer_](const MousePlotAction& action) { debouncer->send(action); }));
}

void HKTrendsPlotViewModel::click(const MousePlotAction& action) {
    if (!activeInteraction || !pannel) return;
    std::weak_ptr<HKTrendsPlotViewModel> weak = weak_from_this();
    HKTrendsPlotInteractionContext context{plot, pannel->pannel,
                                           [weak](const std::string& title) {
                                               if (const auto model = weak.lock()) model->setWindowTitle(title);
                                           },
                                           [weak](bool tracking) {
                                               if (const auto model = weak.lock()) model->setIsTracking(tracking);
                                           }};
    Support::MainQueue::async([interaction = activeInteraction, context, point = action.point]() mutable {
        interaction->click(context, point.x, point.y);
    });
}

} // namespace Corvale

#pragma once
// The mouse interaction of one housekeeping trend window: the plot, the last
// clicked points and panel, the interaction in progress, a tracking flag and
// the window title the interaction shows. Mouse actions sent to
// `mouseClickAction` are debounced by 0.05 s; a mouse-up that survives goes
// to the interaction in progress, in a later turn of the main queue. Used on
// the main thread; held by std::shared_ptr (its subscription holds it weakly).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/models/Debouncer.hpp"
#include "app/models/DelayScheduler.hpp"
#include "app/models/TrendPlotTypes.hpp"

namespace Corvale {

class HKTrendsPlotViewModel : public std::enable_shared_from_this<HKTrendsPlotViewModel> {
  public:
    // The clicked plot point and the panel it hit.
    using ClickValue = std::optional<std::pair<PlotPoint, int>>;
    // The panel's identifier and number.
    struct Panel {
        int id = 0;
        int pannel = 0;
    };

    static constexpr double debounceInterval = 0.05;

    // A model with its initial values and its click subscription.
    static std::shared_ptr<HKTrendsPlotViewModel>
    make(std::shared_ptr<DelayScheduler> scheduler = DelayScheduler::mainQueue());

    bool isTracking() const { return isTracking_->value(); }
    void setIsTracking(bool value) { isTracking_->send(value); }
    ClickValue mouseClickDataValue() const { return mouseClickDataValue_->value(); }
    void setMouseClickDataValue(ClickValue value) { mouseClickDataValue_->send(value); }
    std::string windowTitle() const { return windowTitle_->value(); }
    void setWindowTitle(const std::string& value) { windowTitle_->send(value); }
    Support::CurrentValueSubject<bool>& isTrackingPublisher() { return *isTracking_; }
    Support::CurrentValueSubject<std::string>& windowTitlePublisher() { return *windowTitle_; }
    Support::CurrentValueSubject<ClickValue>& mouseClickDataValuePublisher() { return *mouseClickDataValue_; }

    // Every mouse action on the plot except mouse moves.
    Support::Subject<MousePlotAction> mouseClickAction;
    std::optional<PlotPoint> mouseClickPoint;
    std::shared_ptr<HKTrendsPlotBase> plot;
    // The last handled event and the size of the plot's host view.
    std::optional<PlotMouseEvent> event;
    std::optional<PlotPoint> plotbedSize;
    PlotPoint rightClickPoint{0, 0};
    std::optional<Panel> pannel;
    std::vector<Support::Cancellable> subscriptions;
    std::shared_ptr<PlotInteraction> activeInteraction;

    explicit HKTrendsPlotViewModel(std::shared_ptr<DelayScheduler> scheduler);

    // A mouse event of the plot: a move drags the moving marker of a running
    // interaction; a press or release over a panel's data is published on
    // `mouseClickAction`, a right press kept as `rightClickPoint`, a release
    // kept as the click point and click value. Nothing without the window content.
    void handle(const std::optional<PlotMouseEvent>& event, MousePlotAction::Action action);
    // Starts a time-range pick when none runs, a plot is shown and the last
    // event lay over a panel: tracking on, the interaction's first prompt, the
    // moving marker at the right click. `makeInteraction` gets the context
    // and the completion the interaction must call with the picked range
    // (ordered here, then `completion`, then the interaction ends).
    using RangeCompletion = std::function<void(double from, double to)>;
    using InteractionMaker = std::function<std::shared_ptr<PlotInteraction>(RangeCompletion finished)>;
    bool selectTimeRange(const InteractionMaker& makeInteraction, const std::string& title, RangeCompletion completion);
    // Ends the running interaction: no prompt, tracking off, markers removed.
    void finishInteraction();
    // The pop-overs' anchor as fractions of the host view (clamped), and
    // whether their arrow stands on the leading edge.
    PlotPoint popoverAnchor() const;
    bool popoverArrowLeading() const;
    // The context of the panel hit last, with setters that reach this model while it lives.
    HKTrendsPlotInteractionContext context(int panel);

  private:
    void observeChanges();
    void click(const MousePlotAction& action);

    std::shared_ptr<Support::CurrentValueSubject<bool>> isTracking_ =
        std::make_shared<Support::CurrentValueSubject<bool>>(false);
    std::shared_ptr<Support::CurrentValueSubject<ClickValue>> mouseClickDataValue_ =
        std::make_shared<Support::CurrentValueSubject<ClickValue>>(std::nullopt);
    std::shared_ptr<Support::CurrentValueSubject<std::string>> windowTitle_ =
        std::make_shared<Support::CurrentValueSubject<std::string>>("");
    std::shared_ptr<DelayScheduler> scheduler_;
    std::shared_ptr<Debouncer<MousePlotAction>> debouncer_;
};

} // namespace Corvale

/*
 * Hosts the trend plot with a transparent-to-the-plot event layer on top, and links both to their
 * models. Mouse events caught by the overlay are converted to window and plot coordinates and
 * handed to the click model, which reaches the plot through its plot pointer. In the other
 * direction, the view model's data and range signals lead to configure() and setRange() on the
 * plot. Both models are used by this view but can outlive it.
 */
#include "app/ui/trends/HKTrendsPlotView.hpp"

#include <QFrame>
#include <QVBoxLayout>

#include "DataPlot/PlotbedView.hpp"
#include "app/models/HKTrendsPlotViewModel.hpp"
#include "app/ui/trends/HKTrendsPlot.hpp"
#include "app/ui/trends/HKTrendsViewModel.hpp"
#include "app/ui/trends/TrendPopOver.hpp"

namespace Corvale {

using Action = MousePlotAction::Action;

HKTrendsPlotView::HKTrendsPlotView(HKTrendsViewModel& viewModel, std::shared_ptr<HKTrendsPlotViewModel> model,
                                   QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), model_(std::move(model)),
      plot_(std::make_shared<HKTrendsPlot>(&viewModel.preferences())),
      inputEvents_(std::make_shared<ViewKit::EventAccessor::Event>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plotbed_ = new DataPlot::PlotbedView(plot_, {}, this);
    layout->addWidget(plotbed_);
    // The click model needs the plot to find panels and move markers; the destructor takes the
    // pointer back.
    model_->plot = plot_;

    // Tracking follows the click model.
    QPointer<QWidget> guard(this);
    auto* clicks = model_.get();
    ViewKit::Binding<bool> tracking([clicks] { return clicks->isTracking(); },
                                    [clicks](const bool& value) { clicks->setIsTracking(value); },
                                    [clicks, guard](std::function<void()> changed) {
                                        // The change is delivered from the event loop and not
                                        // inside the publisher's call. The guard covers a view
                                        // that is already gone, and Qt drops the queued call if
                                        // the view is destroyed before it runs.
                                        return clicks->isTrackingPublisher().sink([guard, changed](const bool&) {
                                            if (guard)
                                                QMetaObject::invokeMethod(guard.data(), changed, Qt::QueuedConnection);
                                        });
                                    });
    overlay_ = new ViewKit::EventAccessor(inputEvents_, tracking, {}, this);
    // The overlay must lie above the plotbed, or the plot widgets would receive the mouse events
    // first.
    overlay_->raise();

    const auto forward = [this](const std::optional<ViewKit::MouseEvent>& event, Action action) {
        // The size is updated before each event, so the click model works with the current size
        // even after a resize.
        model_->plotbedSize = PlotPoint{double(plotbed_->width()), double(plotbed_->height())};
        model_->handle(mouseEvent(event), action);
    };
    auto* events = inputEvents_.get();
    connect(events, &ViewKit::EventAccessorEvent::rightMouseDownChanged, this,
            [=] { forward(events->rightMouseDown, Action::rightMouseDown); });
    connect(events, &ViewKit::EventAccessorEvent::mouseUpChanged, this,
            [=] { forward(events->mouseUp, Action::mouseUp); });
    connect(events, &ViewKit::EventAccessorEvent::mouseDownChanged, this,
            [=] { forward(events->mouseDown, Action::mouseDown); });
    connect(events, &ViewKit::EventAccessorEvent::mouseMovedChanged, this,
            [=] { forward(events->mouseMoved, Action::mouseMoved); });

    connect(&viewModel_, &HKTrendsViewModel::plotDataChanged, this, &HKTrendsPlotView::applyPlotData);
    connect(&viewModel_, &HKTrendsViewModel::plotRangeChanged, this,
            [this] { plot_->setRange(viewModel_.plotRange()); });
    // Data may already be present before the signals are connected, so it is applied once by hand.
    applyPlotData();
}

HKTrendsPlotView::~HKTrendsPlotView() {
    // The model is shared, so the pointer is cleared only if it still names this view's plot and
    // not one set by another view.
    if (model_->plot == plot_) model_->plot.reset();
}

void HKTrendsPlotView::applyPlotData() {
    const auto& data = viewModel_.plotData();
    // Panels are configured only when the data's id changes. The range is applied afterwards in
    // either case, since configure() resets it to the data's own range and draws no curves.
    if (data && (!shownData_ || *shownData_ != data->id)) {
        shownData_ = data->id;
        plot_->configure(*data);
    }
    plot_->setRange(viewModel_.plotRange());
}

// A missing event stays missing, so the click model is still told that the event was cleared.
std::optional<PlotMouseEvent> HKTrendsPlotView::mouseEvent(const std::optional<ViewKit::MouseEvent>& event) const {
    if (!event) return std::nullopt;
    PlotMouseEvent result;
    // From the overlay's own position: synthesised events may carry no window position.
    const QPoint inWindow = overlay_->mapTo(window(), event->position.toPoint());
    result.windowPosition = {double(inWindow.x()), double(inWindow.y())};
    // Click points (and so the pop-overs' anchor) are kept in the plot's host view.
    const QPoint local = plotbed_->mapFrom(window(), inWindow);
    result.contentPosition = PlotPoint{double(local.x()), double(local.y())};
    result.contentHeight = plotbed_->height();
    return result;
}

void HKTrendsPlotView::present(TrendPopOver* popOver) {
    const auto anchor = model_->popoverAnchor();
    // The anchor is in plotbed coordinates, the same ones mouseEvent() stores as contentPosition,
    // so the plotbed must be the reference widget here.
    popOver->showAt(plotbed_, anchor.x, anchor.y, model_->popoverArrowLeading());
}

} // namespace Corvale

#pragma once
// The trend plot of the Housekeeping Trends window: the plot in its host
// view with a transparent mouse overlay. New plot data go to the plot and
// the model's range is applied after them; a change of range alone is
// applied too. Presses, releases and (while the click model tracks) moves go
// to the click model; right releases are not handed on. The window's
// pop-overs are shown at the click model's anchor. GUI thread only.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/models/TrendPlotTypes.hpp"
#include "viewkit/windows/EventAccessor.hpp"

namespace DataPlot {
class PlotbedView;
}

namespace Corvale {

class HKTrendsPlot;
class HKTrendsPlotViewModel;
class HKTrendsViewModel;
class TrendPopOver;

class HKTrendsPlotView : public QWidget {
    Q_OBJECT
  public:
    HKTrendsPlotView(HKTrendsViewModel& viewModel, std::shared_ptr<HKTrendsPlotViewModel> model,
                     QWidget* parent = nullptr);
    ~HKTrendsPlotView() override;

    const std::shared_ptr<HKTrendsPlot>& plot() const { return plot_; }
    DataPlot::PlotbedView* plotbed() const { return plotbed_; }
    ViewKit::EventAccessor* overlay() const { return overlay_; }
    // Shows a pop-over at the click model's anchor.
    void present(TrendPopOver* popOver);

  private:
    std::optional<PlotMouseEvent> mouseEvent(const std::optional<ViewKit::MouseEvent>& event) const;
    void applyPlotData();

    HKTrendsViewModel& viewModel_;
    std::shared_ptr<HKTrendsPlotViewModel> model_;
    std::shared_ptr<HKTrendsPlot> plot_;
    std::shared_ptr<ViewKit::EventAccessor::Event> inputEvents_;
    DataPlot::PlotbedView* plotbed_ = nullptr;
    ViewKit::EventAccessor* overlay_ = nullptr;
    std::optional<Support::UUID> shownData_;
    Support::Cancellable trackingSubscription_;
};

} // namespace Corvale

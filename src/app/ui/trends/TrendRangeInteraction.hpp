#pragma once
// The trend window's time-range pick: the plotting layer's vertical-range
// interaction (two clicks, a permanent marker at the first) acting on a
// trend panel through the click model's context. The moving marker follows
// the mouse while it runs.

#include <functional>

#include "DataPlot/PlotInteraction.hpp"
#include "app/models/TrendPlotTypes.hpp"

namespace Corvale {

class TrendRangeInteraction : public PlotInteraction {
  public:
    static constexpr const char* startTitle = "Mark Start of New Time Range...";
    static constexpr const char* endTitle = "Mark End of New Time Range...";

    explicit TrendRangeInteraction(std::function<void(double from, double to)> finished);
    void click(HKTrendsPlotInteractionContext& context, double x, double y) override;
    bool movesVerticalMarker() const override { return true; }

  private:
    DataPlot::VerticalRangeInteraction range_;
};

} // namespace Corvale

/*
 * Runs the plotting layer's range pick on a trend panel. Each click wraps the trend window's
 * context in a short-lived adapter and hands it to `range_` with the point; `range_` outlives the
 * clicks, the adapter does not. The finished range reaches the callback as two x values.
 */
#include "app/ui/trends/TrendRangeInteraction.hpp"

namespace Corvale {

namespace {

// What the vertical-range pick may touch: the markers of the clicked panel,
// the window title and the tracking flag.
class PanelContext : public DataPlot::PlotInteractionContext {
  public:
    explicit PanelContext(HKTrendsPlotInteractionContext& context) : context_(context) {}
    void setWindowTitle(const QString& title) override {
        if (context_.setWindowTitle) context_.setWindowTitle(title.toStdString());
    }
    void setIsTracking(bool tracking) override {
        if (context_.setIsTracking) context_.setIsTracking(tracking);
    }
    void showVerticalMarker(double x) override {
        // The plot is held weakly: once it is gone a marker call does nothing, and while it exists
        // the lock keeps it alive for the call.
        if (const auto plot = context_.plot.lock()) plot->setVerticalMarker(context_.panel, x);
    }
    void showPermanentVerticalMarker(double x) override {
        if (const auto plot = context_.plot.lock()) plot->setPermanentVerticalMarker(context_.panel, x);
    }
    void removeMarkers() override {
        if (const auto plot = context_.plot.lock()) plot->removeVerticalMarkers(context_.panel);
    }

  private:
    // Borrowed from the caller of `click`, so the adapter must not be kept beyond that call.
    HKTrendsPlotInteractionContext& context_;
};

} // namespace

TrendRangeInteraction::TrendRangeInteraction(std::function<void(double, double)> finished)
    : range_(startTitle, QString(endTitle), [finished = std::move(finished)](DataPlot::PlotRange range) {
          if (finished) finished(range.x0, range.x1);
      }) {}

void TrendRangeInteraction::click(HKTrendsPlotInteractionContext& context, double x, double y) {
    PanelContext panel(context);
    range_.pointSelected({x, y}, panel);
}

} // namespace Corvale

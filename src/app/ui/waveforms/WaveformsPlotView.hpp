#pragma once
// Hosts the live WaveformsPlot of the Event Waveforms window and hands it
// every new plot data of the viewer model (a value of the same build draws
// nothing anew): the data, its theme (black without data), one hosting view
// per entry, then all graphs over the data's own time range. Gives the model
// the plot and the view that hosts its graphs, for the PDF export.

#include <QWidget>

#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"

namespace DataPlot {
class PlotbedView;
}

namespace Corvale {

class WaveformsPlot;
class WaveformsViewModel;

class WaveformsPlotView : public QWidget {
  public:
    explicit WaveformsPlotView(WaveformsViewModel& model, QWidget* parent = nullptr);

    const std::shared_ptr<WaveformsPlot>& plot() const { return plot_; }
    DataPlot::PlotbedView* plotbedView() const { return plotbedView_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void handOver();

    WaveformsViewModel& model_;
    std::shared_ptr<WaveformsPlot> plot_;
    DataPlot::PlotbedView* plotbedView_;
    std::optional<Support::UUID> shownID_;
    bool handedOver_ = false;
};

} // namespace Corvale

/*
 * Feeds the live plot from the viewer model and decides when it is drawn anew. A show event
 * registers the plot with the model and then hands the data over; later changes do so through
 * plotDataChanged. Both paths end in handOver, which remembers the data's id and sizes the hosting
 * views before it draws into them.
 */
#include "app/ui/waveforms/WaveformsPlotView.hpp"

#include <QVBoxLayout>

#include "DataPlot/PlotbedView.hpp"
#include "app/ui/waveforms/WaveformsPlot.hpp"
#include "app/ui/waveforms/WaveformsViewModel.hpp"

namespace Corvale {

WaveformsPlotView::WaveformsPlotView(WaveformsViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), plot_(std::make_shared<WaveformsPlot>()) {
    setObjectName("WaveformsPlotView");
    plotbedView_ = new DataPlot::PlotbedView(plot_, [this](QWidget* container, const auto&) {
        model_.setPlotbedView(container);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(plotbedView_);
    connect(&model_, &WaveformsViewModel::plotDataChanged, this, [this] {
        const auto& data = model_.plotData();
        // Only data with the id already shown is skipped; missing data goes through, so that the
        // plot is emptied.
        if (handedOver_ && data && shownID_ == data->id) return;
        handOver();
    });
}

void WaveformsPlotView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.setPlot(plot_);
    plotbedView_->updateView();
    handOver();
}

void WaveformsPlotView::handOver() {
    handedOver_ = true;
    const auto& data = model_.plotData();
    shownID_ = data ? std::optional(data->id) : std::nullopt;
    plot_->setPlotData(data);
    plot_->setPlotTheme(data ? data->theme : DataPlot::PlotTheme::black);
    plot_->setupViews(data ? std::optional(int(data->plotData.size())) : std::nullopt);
    plot_->draw(0, 0);
    plotbedView_->updateView();
}

} // namespace Corvale

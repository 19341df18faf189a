#include "app/ui/catalog/EventCatalogRatePlot.hpp"

#include <qcustomplot.h>

#include "DataPlot/PlotAnnotation.hpp"
#include "app/ui/waveforms/WaveformsPlot.hpp"

namespace Corvale {
namespace {

using ::DataPlot::DefaultPlotIdentifier;

bool isValues(const QVariant& identifier) {
    return ::DataPlot::identifierFrom<DefaultPlotIdentifier, 3>(identifier) == DefaultPlotIdentifier::values;
}

} // namespace

EventCatalogRatePlot::EventCatalogRatePlot() = default;
EventCatalogRatePlot::~EventCatalogRatePlot() { annotations_.clear(); }

void EventCatalogRatePlot::apply(std::optional<EventCatalogRatePlotData> data) {
    plotData_ = std::move(data);
    setTheme(plotData_ ? plotData_->theme : ::DataPlot::PlotTheme::black);
    if (plotView()) reloadPlot();
}

void EventCatalogRatePlot::reloadPlot() {
    annotations_.clear();
    graph_ = nullptr;
    removeHostingViews();
    if (!plotView()) return;
    embedHostingViews(1, 0, 0);
    if (plotViews().empty()) return;
    QCustomPlot* view = plotViews().front();
    graph_ = makeGraph(view, {0, 0, 0, 0}, {40, 0, 10, 20});
    if (!graph_) return;
    if (!plotData_ || plotData_->x.empty()) {
        showEmptyAxes();
        view->replot();
        return;
    }
    const auto& data = *plotData_;
    XAxisOptions bottom;
    bottom.title = QString::fromStdString(data.title);
    bottom.timeAxis = true;
    bottom.gridLines = false;
    XAxisOptions top;
    top.newAxis = true;
    top.hideLabels = true;
    top.ticks = false;
    YAxisOptions left;
    left.title = QStringLiteral("Rate");
    left.gridLines = false;
    YAxisOptions right;
    right.newAxis = true;
    right.ticks = false;
    right.minorGridLines = true;
    FrameAxes frame;
    frame.bottom = setupXAxis(graph_, data.xRange[0], data.xRange[1], 1, bottom);
    frame.top = setupXAxis(graph_, data.xRange[0], data.xRange[1], 1, top);
    frame.left = setupYAxis(graph_, data.yRange[0], data.yRange[1], 1, left);
    frame.right = setupYAxis(graph_, data.yRange[0], data.yRange[1], 1, right);
    positionFrameAxes(graph_, frame, ::DataPlot::ScaleType::linear, ::DataPlot::ScaleType::linear);
    BarOptions bars;
    bars.barWidth = data.xBin;
    bars.lineWidth = 1;
    addBarPlot(graph_, QVariant(::DataPlot::plotIdentifier(DefaultPlotIdentifier::values)), std::nullopt, std::nullopt,
               bars);
    for (const auto& a : data.annotations) {
        auto annotation = WaveformsPlot::annotation(a);
        annotation->add(graph_);
        annotations_.push_back(std::move(annotation));
    }
    view->replot();
}

void EventCatalogRatePlot::showEmptyAxes() {
    XAxisOptions bottom;
    bottom.title = QString();
    bottom.titleOffset = 18;
    XAxisOptions top;
    top.newAxis = true;
    top.hideLabels = true;
    top.ticks = false;
    YAxisOptions left;
    YAxisOptions right;
    right.newAxis = true;
    right.ticks = false;
    FrameAxes frame;
    frame.bottom = setupXAxis(graph_, 0, 1, 1, bottom);
    frame.top = setupXAxis(graph_, 0, 1, 1, top);
    frame.left = setupYAxis(graph_, 0, 10, 1, left);
    frame.right = setupYAxis(graph_, 0, 10, 1, right);
    positionFrameAxes(graph_, frame, ::DataPlot::ScaleType::linear, ::DataPlot::ScaleType::linear);
}

int EventCatalogRatePlot::numberOfRecords(const QVariant&) const { return plotData_ ? int(plotData_->x.size()) : 0; }

std::optional<double> EventCatalogRatePlot::number(const QVariant& identifier, int field, int index) const {
    if (!plotData_ || !isValues(identifier) || index < 0) return std::nullopt;
    return plotData_->value(field, size_t(index));
}

} // namespace Corvale

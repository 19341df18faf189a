/*
 * Draws a catalog's event rate as bars with annotations over a time axis. apply stores the data
 * and, once there is a plot view, calls reloadPlot, which builds the graph anew. The bars are
 * added with an identifier rather than with their values; the values are served from plotData_ by
 * numberOfRecords and number.
 */
#include "app/ui/catalog/EventCatalogRatePlot.hpp"

#include <qcustomplot.h>

#include "DataPlot/PlotAnnotation.hpp"
#include "app/ui/catalog/CatalogPlotFrame.hpp"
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
    // The old annotations are released before the graph they were added to is replaced.
    annotations_.clear();
    graph_ = makeCatalogGraph(*this, {40, 0, 10, 20});
    if (!graph_) return;
    // Data without points is treated like no data: a frame is drawn, but no bars or annotations.
    if (!plotData_ || plotData_->x.empty()) {
        // Empty axes over x 0 … 1 and y 0 … 10.
        XAxisOptions bottom;
        bottom.title = QString();
        bottom.titleOffset = 18;
        addCatalogPlotFrame(*this, graph_, {0, 1}, 1, {0, 10}, bottom, YAxisOptions{}, false);
        plotViews().front()->replot();
        return;
    }
    const auto& data = *plotData_;
    XAxisOptions bottom;
    bottom.title = QString::fromStdString(data.title);
    bottom.timeAxis = true;
    bottom.gridLines = false;
    YAxisOptions left;
    left.title = QStringLiteral("Rate");
    left.gridLines = false;
    addCatalogPlotFrame(*this, graph_, data.xRange, 1, data.yRange, bottom, left, true);
    BarOptions bars;
    bars.barWidth = data.xBin;
    bars.lineWidth = 1;
    // number() answers only for this identifier, so the two must stay the same.
    addBarPlot(graph_, QVariant(::DataPlot::plotIdentifier(DefaultPlotIdentifier::values)), std::nullopt, std::nullopt,
               bars);
    for (const auto& a : data.annotations) {
        auto annotation = WaveformsPlot::annotation(a);
        annotation->add(graph_);
        // Kept so that the next reload or the destructor can release them.
        annotations_.push_back(std::move(annotation));
    }
    plotViews().front()->replot();
}

// The count is the same for any identifier; number() does the filtering.
int EventCatalogRatePlot::numberOfRecords(const QVariant&) const { return plotData_ ? int(plotData_->x.size()) : 0; }

std::optional<double> EventCatalogRatePlot::number(const QVariant& identifier, int field, int index) const {
    // A negative index must stop here, since the cast to size_t would turn -1 into a huge
    // position.
    if (!plotData_ || !isValues(identifier) || index < 0) return std::nullopt;
    return plotData_->value(field, size_t(index));
}

} // namespace Corvale

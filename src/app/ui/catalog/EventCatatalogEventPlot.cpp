/*
 * Redraws by building everything anew: apply() stores data and theme, and reloadPlot() makes a
 * fresh graph with frame, stems and annotations. The stems are added by identifier only; their
 * numbers are read back through numberOfRecords() and number().
 */
#include "app/ui/catalog/EventCatatalogEventPlot.hpp"

#include <qcustomplot.h>

#include "DataPlot/PlotAnnotation.hpp"
#include "app/ui/catalog/CatalogPlotFrame.hpp"
#include "app/ui/waveforms/WaveformsPlot.hpp"

namespace Corvale {

using ::DataPlot::DefaultPlotIdentifier;

// Defined here because the header only declares PlotAnnotation, and the unique_ptr members need
// the full type to delete it.
EventCatatalogEventPlot::EventCatatalogEventPlot() = default;
EventCatatalogEventPlot::~EventCatatalogEventPlot() { annotations_.clear(); }

void EventCatatalogEventPlot::apply(std::optional<EventCatatalogEventPlotData> data) {
    plotData_ = std::move(data);
    setTheme(plotData_ ? plotData_->theme : ::DataPlot::PlotTheme::black);
    if (plotView()) reloadPlot();
}

void EventCatatalogEventPlot::reloadPlot() {
    // The old annotations were added to the previous graph, so they go before a new one takes its
    // place.
    annotations_.clear();
    graph_ = makeCatalogGraph(*this, {40, 5, 10, 30});
    if (!graph_) return;
    XAxisOptions bottom;
    bottom.title = QString::fromUtf8("Time (\u00B5s)");
    bottom.titleOffset = 14;
    bottom.gridLines = false;
    YAxisOptions left;
    left.title = QStringLiteral("Amplitude");
    left.gridLines = false;
    addCatalogPlotFrame(*this, graph_, xRange, xScale, yRange, bottom, left, false);
    if (plotData_) {
        if (!plotData_->xPeaks.empty()) {
            ScatterOptions stems;
            stems.lineWidth = 1;
            stems.symbolSize = 6;
            stems.labelOffset = 5;
            // A quarter turn sets the labels upright, so that those of neighbouring peaks need
            // less width.
            stems.labelRotation = M_PI / 2;
            addScatterPlot(graph_, QVariant(::DataPlot::plotIdentifier(DefaultPlotIdentifier::values)),
                           std::optional<QColor>{}, std::optional<QColor>{}, stems);
        }
        for (const auto& a : plotData_->annotations) {
            auto annotation = WaveformsPlot::annotation(a);
            annotation->add(graph_);
            annotations_.push_back(std::move(annotation));
        }
    }
    plotViews().front()->replot();
}

int EventCatatalogEventPlot::numberOfRecords(const QVariant&) const {
    return plotData_ ? int(plotData_->xPeaks.size()) : 0;
}

std::optional<double> EventCatatalogEventPlot::number(const QVariant& identifier, int field, int index) const {
    // The sign is checked before the cast to size_t, which would turn -1 into a huge index.
    if (!plotData_ || index < 0) return std::nullopt;
    if (::DataPlot::identifierFrom<DefaultPlotIdentifier, 3>(identifier) != DefaultPlotIdentifier::values)
        return std::nullopt;
    return plotData_->value(field, size_t(index));
}

} // namespace Corvale

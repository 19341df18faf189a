/*
 * Supplies a pie plot with its slices from one optional data value. apply replaces the value, and
 * the overrides look up values, fills and labels by the same index. Each checks the bounds of its
 * own array, so a slice without a fill or label gets nullopt instead of an out-of-range read.
 */
#include "app/ui/catalog/EventCatalogCategoriesPlot.hpp"

namespace Corvale {

void EventCatalogCategoriesPlot::apply(std::optional<EventCatalogCategoriesPlotData> data) {
    plotData_ = std::move(data);
    setTheme(plotData_ ? plotData_->theme : ::DataPlot::PlotTheme::black);
    // Without a plot view the data is just stored.
    if (plotView()) reloadPlot();
}

int EventCatalogCategoriesPlot::numberOfSlices() const { return plotData_ ? int(plotData_->values.size()) : 0; }

double EventCatalogCategoriesPlot::sliceValue(int index) const {
    if (!plotData_ || index < 0 || size_t(index) >= plotData_->values.size()) return 0;
    return plotData_->values[size_t(index)];
}

std::optional<QColor> EventCatalogCategoriesPlot::sliceColor(int index) const {
    if (!plotData_ || index < 0 || size_t(index) >= plotData_->fills.size()) return std::nullopt;
    const auto& c = plotData_->fills[size_t(index)];
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

std::optional<QString> EventCatalogCategoriesPlot::sliceLabel(int index) const {
    if (!plotData_ || index < 0 || size_t(index) >= plotData_->labels.size()) return std::nullopt;
    const auto& label = plotData_->labels[size_t(index)];
    // An empty label counts as no label, the same as an index past the end.
    if (label.empty()) return std::nullopt;
    return QString::fromStdString(label);
}

::DataPlot::PieStyle EventCatalogCategoriesPlot::pieStyle() const {
    ::DataPlot::PieStyle style;
    style.radiusFraction = 0.9 * 0.5;
    style.clockwise = false;
    style.borderColor = QColor(Qt::white);
    style.borderWidth = 2;
    // Measured from the centre: 0.6 of the radius in from the rim leaves 0.4.
    style.labelRadius = 0.4;
    return style;
}

} // namespace Corvale

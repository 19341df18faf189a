#pragma once
// The event-categories pie of the catalog details: one slice per category,
// drawn counter-clockwise from twelve o'clock in the data's order (which
// reverses the ascending categories, so they read ascending clockwise),
// outlined in white, labelled in white 0.6 of the radius in from the rim.
// Without data the pie has no slices.

#include <optional>

#include "DataPlot/PiePlot.hpp"
#include "app/catalog/EventCatalogCategoriesPlotData.hpp"

namespace Corvale {

class EventCatalogCategoriesPlot : public ::DataPlot::PiePlot {
  public:
    const std::optional<EventCatalogCategoriesPlotData>& categoriesPlotData() const { return plotData_; }
    // Takes new data and its theme (black without data) and redraws once the plot has a container.
    void apply(std::optional<EventCatalogCategoriesPlotData> data);

    int numberOfSlices() const override;
    double sliceValue(int index) const override;
    std::optional<QColor> sliceColor(int index) const override;
    std::optional<QString> sliceLabel(int index) const override;
    ::DataPlot::PieStyle pieStyle() const override;

  private:
    std::optional<EventCatalogCategoriesPlotData> plotData_;
};

} // namespace Corvale

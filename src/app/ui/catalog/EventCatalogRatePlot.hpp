#pragma once
// The event-rate histogram of the catalog details: bars of the share of a
// catalog's dated events per time bin, under a calendar time axis (Julian
// days) and a "Rate" axis in percent. Without data, or with data without
// bins, it shows empty axes over x 0 … 1 and y 0 … 10. The plot is its bars'
// data source: bar location, tip and base per record.

#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/DataPlot.hpp"
#include "app/catalog/EventCatalogRatePlotData.hpp"

class QCPAxisRect;

namespace DataPlot {
class PlotAnnotation;
}

namespace Corvale {

class EventCatalogRatePlot : public ::DataPlot::DataPlot {
  public:
    EventCatalogRatePlot();
    ~EventCatalogRatePlot() override;

    const std::optional<EventCatalogRatePlotData>& ratePlotData() const { return plotData_; }
    // Takes new data and its theme (black without data) and redraws once the plot has a container.
    void apply(std::optional<EventCatalogRatePlotData> data);

    void reloadPlot() override;
    void updatePlot(double, double) override { reloadPlot(); }
    QCPAxisRect* graph() const { return graph_; }

    int numberOfRecords(const QVariant& identifier) const override;
    std::optional<double> number(const QVariant& identifier, int field, int index) const override;

  private:
    std::optional<EventCatalogRatePlotData> plotData_;
    QCPAxisRect* graph_ = nullptr;
    std::vector<std::unique_ptr<::DataPlot::PlotAnnotation>> annotations_;
};

} // namespace Corvale

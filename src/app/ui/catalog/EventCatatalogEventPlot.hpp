#pragma once
// The time-of-flight plot of the catalog event details: one vertical stem
// per on-board detected peak at its time, its height relative to the first
// peak, each labelled with its time. The ranges are fixed, x −1.5 to 5 µs
// and y 0 to 1.2, whatever the data; without data the plot shows its four
// axes only. The plot is its stems' data source.

#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/DataPlot.hpp"
#include "app/catalog/EventCatatalogEventPlotData.hpp"

class QCPAxisRect;

namespace DataPlot {
class PlotAnnotation;
}

namespace Corvale {

class EventCatatalogEventPlot : public ::DataPlot::DataPlot {
  public:
    static constexpr double xScale = 1'000'000;
    static constexpr std::array<double, 2> xRange{-1.5e-6, 5e-6};
    static constexpr std::array<double, 2> yRange{0, 1.2};

    EventCatatalogEventPlot();
    ~EventCatatalogEventPlot() override;

    // The data the plot draws, as the one kind it knows.
    const std::optional<EventCatatalogEventPlotData>& eventPlotData() const { return plotData_; }
    // Takes new data and its theme (black without data) and redraws once the plot has a container.
    void apply(std::optional<EventCatatalogEventPlotData> data);

    void reloadPlot() override;
    void updatePlot(double, double) override { reloadPlot(); }
    QCPAxisRect* graph() const { return graph_; }
    size_t annotationCount() const { return annotations_.size(); }

    int numberOfRecords(const QVariant& identifier) const override;
    std::optional<double> number(const QVariant& identifier, int field, int index) const override;

  private:
    std::optional<EventCatatalogEventPlotData> plotData_;
    QCPAxisRect* graph_ = nullptr;
    std::vector<std::unique_ptr<::DataPlot::PlotAnnotation>> annotations_;
};

} // namespace Corvale

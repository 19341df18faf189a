#pragma once
// A plot that shows a pie chart (the event-catalogue categories plot): the
// container, hosting view, theme and PDF output of DataPlot, one graph that
// fills the container, and a chart painted from its data source: slices by
// value, each with its colour and label.

#include <QColor>
#include <QString>

#include <optional>

#include "DataPlot/DataPlot.hpp"

class QCPAbstractItem;

namespace DataPlot {

// How the pie is laid out: its radius as a fraction of the graph's smaller
// side, the direction the slices follow from twelve o'clock, the slices'
// outline (the theme's foreground colour when none is given) and where the
// labels sit, as a multiple of the radius from the centre.
struct PieStyle {
    double radiusFraction = 0.4;
    bool clockwise = true;
    std::optional<QColor> borderColor;
    double borderWidth = 0.5;
    double labelRadius = 1.2;
};

class PiePlot : public DataPlot {
public:
    virtual PieStyle pieStyle() const { return {}; }
    // The data source of the chart.
    virtual int numberOfSlices() const = 0;
    virtual double sliceValue(int index) const = 0;
    // The slice's fill; the cycling plot colours when absent.
    virtual std::optional<QColor> sliceColor(int index) const { (void)index; return std::nullopt; }
    virtual std::optional<QString> sliceLabel(int index) const { (void)index; return std::nullopt; }

    // One hosting view filling the container, its graph, and the chart.
    void reloadPlot() override;
    void updatePlot(double, double) override { reloadPlot(); }
    // The chart item of the graph (none before the plot has a container).
    QCPAbstractItem* chart() const { return chart_; }
    // The colour of each slice as drawn.
    QColor drawnSliceColor(int index) const;

private:
    QCPAbstractItem* chart_ = nullptr;
};

} // namespace DataPlot

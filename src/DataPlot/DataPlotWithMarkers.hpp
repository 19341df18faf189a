#pragma once
// A DataPlot with four markers: lines across a graph at one coordinate, a
// moving and a permanent one per direction. Each marker is a line series of
// its own, named by its identifier, whose records come from the marker's
// coordinate (plot coordinates, clamped to the axis range). Setting a marker
// whose line is already on the graph reuses that line, so one remove clears it.

#include <QPoint>

#include "DataPlot/DataPlot.hpp"
#include "DataPlot/PlotRange.hpp"

namespace DataPlot {

// Markers by short name, as identifiers of plots without identifier types of their own.
enum class DataPlotMarker { permanentHorizontal, horizontal, vertical, permantentVertical };
std::optional<DataPlotMarker> dataPlotMarker(const QString& rawValue);
QString rawValue(DataPlotMarker marker);

class DataPlotWithMarkers : public DataPlot {
public:
    double xMarker = 0;
    double yMarker = 0;
    double xPermanentMarker = 0;
    double yPermanentMarker = 0;
    // The vertical extent drawn for the vertical markers (data of the panel's y axis).
    PlotRange verticalMarkerExtent{0, 1};

    void resetGraph(QWidget* container, PlotTheme theme) override;

    // `position` is a point of the graph's hosting view (Qt coordinates).
    void setPermanentVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale);
    void setPermanentVerticalMarker(double x, QCPAxisRect* graph, PlotRange range, double scale);
    void removePermanentVerticalMarkers(QCPAxisRect* graph);
    void setVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale);
    void setVerticalMarker(double x, QCPAxisRect* graph, PlotRange range, double scale);
    void moveVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale);
    void removeVerticalMarker(QCPAxisRect* graph);
    void setPermanentHorizontalMarker(double y, QCPAxisRect* graph, PlotRange range, double scale);
    void removePermanentHorizontalMarkers(QCPAxisRect* graph);
    void setHorizontalMarker(double y, QCPAxisRect* graph, PlotRange range, double scale);
    void setHorizontalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale);
    void moveHorizontalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale);
    void removeHorizontalMarker(QCPAxisRect* graph);

    // Records of the marker lines (vertical: two, at the marker's x over the
    // vertical extent; horizontal: none, they are not drawn); other series go to seriesRecords.
    int numberOfRecords(const QVariant& identifier) const override;
    std::optional<double> number(const QVariant& identifier, int field, int index) const override;

    // The identifiers of the four marker lines: the marker cases of
    // DefaultPlotWithMarkerIdentifier (3 to 6); a plot whose identifiers
    // number them otherwise, or that names them by rawValue(), says so here.
    virtual QVariant markerIdentifier(DataPlotMarker marker) const;

protected:
    virtual int seriesRecords(const QVariant& identifier) const { (void)identifier; return 0; }
    virtual std::optional<double> seriesNumber(const QVariant& identifier, int field, int index) const {
        (void)identifier; (void)field; (void)index;
        return std::nullopt;
    }

private:
    // Stores the clamped value (when there is one) and shows the marker's line.
    void placeMarker(double& property, std::optional<double> value, QCPAxisRect* graph, DataPlotMarker marker,
                     PlotRange range, double scale);
    // Stores the clamped value (when there is one) and redraws the marker's line if shown.
    void moveMarker(double& property, std::optional<double> value, QCPAxisRect* graph, DataPlotMarker marker,
                    PlotRange range, double scale);
    void addMarkerLine(QCPAxisRect* graph, DataPlotMarker marker);
    void removeMarkerLine(QCPAxisRect* graph, DataPlotMarker marker);
    void reloadMarkerLine(QCPAxisRect* graph, DataPlotMarker marker);
    static std::optional<double> coordinate(QPoint position, const QCPAxisRect* graph, bool vertical);
};

// v clamped to (range.x0 × scale, range.x1 × scale), the lower bound tested first.
double clampToAxis(double v, PlotRange range, double scale);

} // namespace DataPlot

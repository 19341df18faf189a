/*
 * Keeps one coordinate per marker and draws the vertical ones as ordinary line series. A mouse
 * position is turned into a plot coordinate, clamped to the scaled range and stored in a field;
 * then the marker's series is added or reloaded. Filling that series leads back to
 * numberOfRecords() and number(), which read the same field, so the field has to be written before
 * the line is touched. The coordinates belong to the plot object, not to a graph: the same marker
 * shown on two panels shares one value.
 */
#include "DataPlot/DataPlotWithMarkers.hpp"

#include <qcustomplot.h>

namespace DataPlot {

// The match is exact and case-sensitive. These strings mirror rawValue(), so a changed name must
// change in both for the round trip to hold.
std::optional<DataPlotMarker> dataPlotMarker(const QString& raw) {
    if (raw == "perHori") return DataPlotMarker::permanentHorizontal;
    if (raw == "hori") return DataPlotMarker::horizontal;
    if (raw == "verti") return DataPlotMarker::vertical;
    if (raw == "perVerti") return DataPlotMarker::permantentVertical;
    return std::nullopt;
}

QString rawValue(DataPlotMarker marker) {
    switch (marker) {
    case DataPlotMarker::permanentHorizontal: return "perHori";
    case DataPlotMarker::horizontal: return "hori";
    case DataPlotMarker::vertical: return "verti";
    case DataPlotMarker::permantentVertical: return "perVerti";
    }
    return {};
}

// The bounds are scaled, not v, which must already be in plot coordinates: with range 0 to 10 and
// scale 2, 25 becomes 20 and 7 stays 7.
double clampToAxis(double v, PlotRange range, double scale) {
    const double lo = range.x0 * scale;
    if (v < lo) return lo;
    const double hi = range.x1 * scale;
    if (v > hi) return hi;
    return v;
}

// Adding, finding and feeding a marker line all go through this virtual method, so an override
// changes them together.
QVariant DataPlotWithMarkers::markerIdentifier(DataPlotMarker marker) const {
    switch (marker) {
    case DataPlotMarker::vertical: return QVariant(int(DefaultPlotWithMarkerIdentifier::verticalPlotMarker));
    case DataPlotMarker::horizontal: return QVariant(int(DefaultPlotWithMarkerIdentifier::horizontalPlotMarker));
    case DataPlotMarker::permantentVertical:
        return QVariant(int(DefaultPlotWithMarkerIdentifier::permantentVerticalPlotMarker));
    case DataPlotMarker::permanentHorizontal:
        return QVariant(int(DefaultPlotWithMarkerIdentifier::permantentHorizontalPlotMarker));
    }
    return {};
}

void DataPlotWithMarkers::resetGraph(QWidget* container, PlotTheme theme) {
    // Cleared before the base call, so that coordinates set by a reload during that call survive
    // it. The vertical extent is kept.
    xMarker = yMarker = xPermanentMarker = yPermanentMarker = 0;
    DataPlot::resetGraph(container, theme);
}

void DataPlotWithMarkers::addMarkerLine(QCPAxisRect* graph, DataPlotMarker marker) {
    const QVariant id = markerIdentifier(marker);
    if (auto* existing = plotWithIdentifier(graph, id)) { // reuse: one line per marker
        reloadData(existing);
        return;
    }
    // The theme colour is taken here only; a line that is reused keeps the colour it was created
    // with.
    addScatterPlot(graph, id, std::optional<QColor>(qColor(themeForegroundColor())));
}

// Without such a line nothing happens. The stored coordinate stays, while removePlottable()
// deletes the series, so pointers to it must not be kept.
void DataPlotWithMarkers::removeMarkerLine(QCPAxisRect* graph, DataPlotMarker marker) {
    if (!graph) return;
    if (auto* plot = plotWithIdentifier(graph, markerIdentifier(marker))) graph->parentPlot()->removePlottable(plot);
}

void DataPlotWithMarkers::reloadMarkerLine(QCPAxisRect* graph, DataPlotMarker marker) {
    if (auto* plot = plotWithIdentifier(graph, markerIdentifier(marker))) reloadData(plot);
}

// Reads x against the bottom axis or y against the left one. The graph is dereferenced at once, so
// callers test it for null first.
std::optional<double> DataPlotWithMarkers::coordinate(QPoint position, const QCPAxisRect* graph, bool vertical) {
    const QCPAxis* axis = graph->axis(vertical ? QCPAxis::atBottom : QCPAxis::atLeft);
    if (!axis) return std::nullopt;
    const double v = axis->pixelToCoord(vertical ? position.x() : position.y());
    // NaN compares false with both bounds and would pass through clampToAxis() unchanged, so it is
    // stopped here.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

void DataPlotWithMarkers::placeMarker(double& property, std::optional<double> value, QCPAxisRect* graph,
                                      DataPlotMarker marker, PlotRange range, double scale) {
    if (!graph) return;
    // Without a value the previous coordinate stands, and the line is still shown there.
    if (value) property = clampToAxis(*value, range, scale);
    addMarkerLine(graph, marker);
}

// Unlike placeMarker(), this never creates a line: if the marker is not on the graph, its
// coordinate changes but nothing appears.
void DataPlotWithMarkers::moveMarker(double& property, std::optional<double> value, QCPAxisRect* graph,
                                     DataPlotMarker marker, PlotRange range, double scale) {
    if (!graph) return;
    if (value) property = clampToAxis(*value, range, scale);
    reloadMarkerLine(graph, marker);
}

void DataPlotWithMarkers::setPermanentVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(xPermanentMarker, graph ? coordinate(position, graph, true) : std::nullopt, graph,
                DataPlotMarker::permantentVertical, range, scale);
}

// x is a plot coordinate, already multiplied by scale: with range 0 to 5 and scale 1000, 2000 lies
// inside the range, whereas 2 would land near its left edge.
void DataPlotWithMarkers::setPermanentVerticalMarker(double x, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(xPermanentMarker, x, graph, DataPlotMarker::permantentVertical, range, scale);
}

void DataPlotWithMarkers::removePermanentVerticalMarkers(QCPAxisRect* graph) {
    removeMarkerLine(graph, DataPlotMarker::permantentVertical);
}

void DataPlotWithMarkers::setVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(xMarker, graph ? coordinate(position, graph, true) : std::nullopt, graph, DataPlotMarker::vertical,
                range, scale);
}

void DataPlotWithMarkers::setVerticalMarker(double x, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(xMarker, x, graph, DataPlotMarker::vertical, range, scale);
}

void DataPlotWithMarkers::moveVerticalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale) {
    moveMarker(xMarker, graph ? coordinate(position, graph, true) : std::nullopt, graph, DataPlotMarker::vertical,
               range, scale);
}

void DataPlotWithMarkers::removeVerticalMarker(QCPAxisRect* graph) { removeMarkerLine(graph, DataPlotMarker::vertical); }

// Stores y and registers a series, but that series reports no records, so the effect is the value
// in yPermanentMarker.
void DataPlotWithMarkers::setPermanentHorizontalMarker(double y, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(yPermanentMarker, y, graph, DataPlotMarker::permanentHorizontal, range, scale);
}

void DataPlotWithMarkers::removePermanentHorizontalMarkers(QCPAxisRect* graph) {
    removeMarkerLine(graph, DataPlotMarker::permanentHorizontal);
}

void DataPlotWithMarkers::setHorizontalMarker(double y, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(yMarker, y, graph, DataPlotMarker::horizontal, range, scale);
}

void DataPlotWithMarkers::setHorizontalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale) {
    placeMarker(yMarker, graph ? coordinate(position, graph, false) : std::nullopt, graph, DataPlotMarker::horizontal,
                range, scale);
}

void DataPlotWithMarkers::moveHorizontalMarker(QPoint position, QCPAxisRect* graph, PlotRange range, double scale) {
    moveMarker(yMarker, graph ? coordinate(position, graph, false) : std::nullopt, graph, DataPlotMarker::horizontal,
               range, scale);
}

void DataPlotWithMarkers::removeHorizontalMarker(QCPAxisRect* graph) {
    removeMarkerLine(graph, DataPlotMarker::horizontal);
}

// Marker identifiers are tested before the subclass is asked, so a subclass series that shares one
// of them never reaches seriesRecords().
int DataPlotWithMarkers::numberOfRecords(const QVariant& identifier) const {
    if (identifier == markerIdentifier(DataPlotMarker::vertical) ||
        identifier == markerIdentifier(DataPlotMarker::permantentVertical))
        return 2;
    if (identifier == markerIdentifier(DataPlotMarker::horizontal) ||
        identifier == markerIdentifier(DataPlotMarker::permanentHorizontal))
        return 0;
    return seriesRecords(identifier);
}

std::optional<double> DataPlotWithMarkers::number(const QVariant& identifier, int field, int index) const {
    const bool moving = identifier == markerIdentifier(DataPlotMarker::vertical);
    if (moving || identifier == markerIdentifier(DataPlotMarker::permantentVertical)) {
        if (field == 0) return moving ? xMarker : xPermanentMarker;
        // Both records share one x, which makes the line vertical: xMarker 4 with extent 0 to 1
        // gives (4, 0) and (4, 1). A changed extent shows once the line is reloaded.
        return index == 0 ? verticalMarkerExtent.x0 : verticalMarkerExtent.x1;
    }
    return seriesNumber(identifier, field, index);
}

} // namespace DataPlot

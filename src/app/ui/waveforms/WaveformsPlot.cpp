/*
 * Draws a stack of graphs, one hosting view for each entry of plotData_, and answers for their
 * values afterwards. reloadPlot() or setupViews() sets the number of views, then draw() fills
 * them. Series are added with an identifier and no values: plotIdentifier() packs graph and marker
 * into one integer, and seriesRecords(), seriesNumber() and dataLabel() unpack it to find the
 * data. Both directions must therefore stay in step. The annotations of a drawing are owned here
 * and are dropped before the views are rebuilt or drawn anew.
 */
#include "app/ui/waveforms/WaveformsPlot.hpp"

#include <qcustomplot.h>

#include <algorithm>

namespace Corvale {

namespace {

// Marker numbers start far above the value series, which take 0 to 999, and the marker lines are
// negative, so the three ranges cannot overlap.
constexpr int markerBase = 1000000;
constexpr int maximumValues = 1000;

QString qText(const std::string& text) { return QString::fromStdString(text); }

::DataPlot::PlotAnnotation::Alignment alignment(WaveformsPlotAnnotation::Alignment a) {
    using A = ::DataPlot::PlotAnnotation::Alignment;
    switch (a) {
    case WaveformsPlotAnnotation::Alignment::top: return A::top;
    case WaveformsPlotAnnotation::Alignment::center: return A::center;
    case WaveformsPlotAnnotation::Alignment::bottom: return A::bottom;
    case WaveformsPlotAnnotation::Alignment::left: return A::left;
    case WaveformsPlotAnnotation::Alignment::right: return A::right;
    }
    return A::bottom;
}

} // namespace

QString subscriptedLabelHTML(const SubscriptedLabel& label) {
    // HexRgb gives #rrggbb, so any transparency of the colour is dropped.
    const QString colour = ::DataPlot::qColor(label.color).name(QColor::HexRgb);
    const QString weight = label.bold ? "bold" : "normal";
    return QString("<span style=\"color:%1; font-size:%2pt; font-weight:%3\">%4<sub style=\"font-size:%5pt\">%6</sub>%7"
                   "</span>")
        .arg(colour)
        .arg(double(label.fontSize))
        .arg(weight)
        .arg(qText(label.base).toHtmlEscaped())
        .arg(double(label.subscriptSize()))
        .arg(qText(label.subscript).toHtmlEscaped())
        .arg(qText(label.suffix).toHtmlEscaped());
}

// Gives none for a graph or marker outside its range, since its number would run into another
// identifier's. Marker 3 of graph 2 becomes 1000000 + 2 * maximumMarkers + 3.
std::optional<int> WaveformsPlot::plotIdentifier(const PlotIdentifier& identifier) {
    if (const auto* values = std::get_if<Values>(&identifier)) {
        if (values->graph < 0 || values->graph >= maximumValues) return std::nullopt;
        return values->graph;
    }
    if (const auto* m = std::get_if<Marker>(&identifier)) {
        if (m->graph < 0 || m->graph >= maximumGraphs || m->marker < 0 || m->marker >= maximumMarkers)
            return std::nullopt;
        return markerBase + m->graph * maximumMarkers + m->marker;
    }
    switch (std::get<MarkerLine>(identifier)) {
    case MarkerLine::permantentVerticalPlotMarker: return -111;
    case MarkerLine::permantentHorizontalPlotMarker: return -110;
    case MarkerLine::horizontalPlotMarker: return -114;
    case MarkerLine::verticalPlotMarker: return -115;
    }
    return std::nullopt;
}

// The inverse of plotIdentifier(). Numbers in none of its ranges, such as 1000, give none.
std::optional<WaveformsPlot::PlotIdentifier> WaveformsPlot::identifier(const QVariant& plotIdentifier) {
    if (!plotIdentifier.isValid()) return std::nullopt;
    bool ok = false;
    // Going through the string accepts an identifier held as a number as well as one held as text.
    const int value = plotIdentifier.toString().toInt(&ok);
    if (!ok) return std::nullopt;
    if (value >= 0 && value < maximumValues) return Values{value};
    // The quotient is the graph and the remainder the marker, which works because a marker number
    // stays below maximumMarkers.
    if (value >= markerBase && value < markerBase + maximumGraphs * maximumMarkers)
        return Marker{(value - markerBase) / maximumMarkers, (value - markerBase) % maximumMarkers};
    switch (value) {
    case -111: return MarkerLine::permantentVerticalPlotMarker;
    case -110: return MarkerLine::permantentHorizontalPlotMarker;
    case -114: return MarkerLine::horizontalPlotMarker;
    case -115: return MarkerLine::verticalPlotMarker;
    default: return std::nullopt;
    }
}

WaveformsPlot::WaveformsPlot(QWidget* plotView, ::DataPlot::PlotTheme theme) {
    setTheme(theme);
    DataPlotWithMarkers::resetGraph(plotView, theme);
}

WaveformsPlot::~WaveformsPlot() { annotations_.clear(); }

std::unique_ptr<::DataPlot::PlotAnnotation> WaveformsPlot::annotation(const WaveformsPlotAnnotation& a) {
    return std::make_unique<::DataPlot::PlotAnnotation>(
        a.location,
        a.coordinates == WaveformsPlotAnnotation::Coordinates::normal ? ::DataPlot::PlotAnnotation::Coordinates::normal
                                                                      : ::DataPlot::PlotAnnotation::Coordinates::data,
        a.color, a.fontSize, qText(a.label), std::nullopt, alignment(a.alignment));
}

// plotIdentifier() has a number for each of these lines, so the results can be dereferenced. The
// data methods below know no data for them and answer 0 or none.
QVariant WaveformsPlot::markerIdentifier(::DataPlot::DataPlotMarker marker) const {
    switch (marker) {
    case ::DataPlot::DataPlotMarker::vertical: return *plotIdentifier(MarkerLine::verticalPlotMarker);
    case ::DataPlot::DataPlotMarker::horizontal: return *plotIdentifier(MarkerLine::horizontalPlotMarker);
    case ::DataPlot::DataPlotMarker::permantentVertical:
        return *plotIdentifier(MarkerLine::permantentVerticalPlotMarker);
    case ::DataPlot::DataPlotMarker::permanentHorizontal:
        return *plotIdentifier(MarkerLine::permantentHorizontalPlotMarker);
    }
    return {};
}

void WaveformsPlot::setPlotView(QWidget* container) {
    annotations_.clear();
    DataPlotWithMarkers::resetGraph(container, theme());
    // Six views stand here until reloadPlot() or setupViews() sets another number.
    embedHostingViews(6, topReserve, bottomReserve);
}

// Fits the number of hosting views to the data and draws nothing; draw() has to follow. Without a
// plot view only the annotations go.
void WaveformsPlot::reloadPlot() {
    annotations_.clear();
    if (!plotView()) return;
    plotView()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // No data is one graph; data without entries keeps what is there.
    const int count = plotData_ ? int(plotData_->plotData.size()) : 1;
    if (count >= 1) embedHostingViews(count, topReserve, bottomReserve);
}

// A given count wins over the data's. Below 1 nothing changes, and the annotations stay too,
// unlike in reloadPlot().
void WaveformsPlot::setupViews(std::optional<int> count) {
    const int n = count.value_or(plotData_ ? int(plotData_->plotData.size()) : 1);
    if (n < 1) return;
    annotations_.clear();
    embedHostingViews(n, topReserve, bottomReserve);
}

void WaveformsPlot::draw(double from, double to) {
    if (!plotView() || !plotData_) return;
    // Equal ends stand for the full range of the data, so draw(0, 0) shows everything.
    if (from == to) {
        from = plotData_->xRange[0];
        to = plotData_->xRange[1];
    }
    // drawGraph() reads the scale and range from these members, so they are set before the loop.
    xScale_ = plotData_->xScale;
    xRange_ = {from, to};
    annotations_.clear();
    // With 6 views and 4 entries, graphs 0 to 3 are drawn and views 4 and 5 are emptied below.
    // Entries beyond the number of views are not drawn.
    const size_t count = std::min(plotData_->plotData.size(), plotViews().size());
    for (size_t i = 0; i < count; ++i)
        drawGraph(i);
    // Hosting views without an entry (the data has fewer graphs than are
    // stacked, or none) keep nothing of the earlier drawing.
    for (size_t i = count; i < plotViews().size(); ++i) {
        QCustomPlot* view = plotViews()[i];
        view->clearPlottables();
        view->clearItems();
        view->replot();
    }
}

void WaveformsPlot::drawGraph(size_t index) {
    QCustomPlot* view = plotViews()[index];
    // A new graph in the hosting view: its plottables, items and further axes go.
    view->clearPlottables();
    view->clearItems();
    if (QCPAxisRect* rect = view->axisRect()) {
        // axes() returns a list of its own, so axes can be removed while looping over it. axis()
        // gives the first axis of a side, so the four standard ones stay and only additional ones
        // go.
        for (QCPAxis* axis : rect->axes())
            if (axis != rect->axis(QCPAxis::atBottom) && axis != rect->axis(QCPAxis::atLeft) &&
                axis != rect->axis(QCPAxis::atTop) && axis != rect->axis(QCPAxis::atRight))
                rect->removeAxis(axis);
    }
    const size_t count = plotViews().size();
    // Graphs are numbered from the bottom up; a single graph is both bottom and top.
    const bool bottom = index == 0;
    const bool top = index + 1 == count;
    std::array<double, 4> paddings{0, 0, 0, 0};
    // Only the outer ends of the stack get the reserves, so graphs in the middle meet without a
    // gap.
    if (count == 1) paddings = {0, 0, topReserve, bottomReserve};
    else if (bottom) paddings = {0, 0, 0, bottomReserve};
    else if (top) paddings = {0, 0, topReserve, 0};
    QCPAxisRect* graph = makeGraph(view, paddings, {50, 0, 20, 0});
    if (!graph) return;
    const auto& entry = plotData_->plotData[index];
    const auto [y0, y1] = entry.yRange;

    XAxisOptions x;
    // The graphs share one time range, so the title and the labels appear only under the lowest.
    if (bottom) x.title = QString::fromUtf8("Time (\u00B5s)");
    x.hideLabels = !bottom;
    QCPAxis* xAxis = setupXAxis(graph, xRange_[0], xRange_[1], xScale_, x);
    YAxisOptions left;
    left.title = qText(entry.yTitle);
    left.minorTicks = 3;
    QCPAxis* yAxis = setupYAxis(graph, y0, y1, 1, left);
    // The right axis repeats the left range without ticks or labels; it is there to close the
    // frame.
    YAxisOptions right;
    right.newAxis = true;
    right.ticks = false;
    right.hideLabels = true;
    QCPAxis* rightAxis = setupYAxis(graph, y0, y1, 1, right);
    FrameAxes frame{xAxis, nullptr, yAxis, rightAxis};
    // Only the topmost graph gets a line along its top; for the others frame.top stays null.
    if (top) {
        XAxisOptions topOptions;
        topOptions.newAxis = true;
        topOptions.ticks = false;
        topOptions.hideLabels = true;
        frame.top = setupXAxis(graph, xRange_[0], xRange_[1], xScale_, topOptions);
    }
    positionFrameAxes(graph, frame, ::DataPlot::ScaleType::linear, ::DataPlot::ScaleType::linear);

    ScatterOptions line;
    line.lineWidth = 1;
    // No values are passed: seriesRecords() and seriesNumber() supply them for this identifier.
    addScatterPlot(graph, QVariant(*plotIdentifier(Values{int(index)})), std::optional<QColor>{},
                   std::optional<QColor>{}, line);

    for (const auto& a : entry.annotations) {
        auto annotation = WaveformsPlot::annotation(a);
        annotation->add(graph);
        // Kept after being added, so that the annotation lives until the next clear.
        annotations_.push_back(std::move(annotation));
    }

    // The outline of the symbols contrasts with the background: dark grey on a light theme, light
    // grey otherwise.
    const bool light = ::DataPlot::isLight(theme());
    const auto outline = Colours::Color(light ? Colours::ColorCase::macOsDarkGray : Colours::ColorCase::macOsLightGray);
    // Both limits match the checks in plotIdentifier(), so the dereference below always finds a
    // number. Markers beyond them are not drawn.
    const size_t markers = std::min(entry.markers.size(), size_t(maximumMarkers));
    for (size_t j = 0; j < markers && index < size_t(maximumGraphs); ++j) {
        const auto& m = entry.markers[j];
        const QVariant id(*plotIdentifier(Marker{int(index), int(j)}));
        ScatterOptions options;
        switch (m.type) {
        case WaveformsPlotMarker::Type::symbol:
            options.symbols = true;
            options.symbolSize = 8;
            options.lineWidth = 0.5;
            addScatterPlot(graph, id, std::optional<Colours::Color>(outline), m.color, options);
            break;
        // The series is added without colours; dataLabel() gives the text for the same identifier.
        case WaveformsPlotMarker::Type::label:
            options.lineWidth = 1;
            addScatterPlot(graph, id, std::optional<QColor>{}, std::optional<QColor>{}, options);
            break;
        case WaveformsPlotMarker::Type::verticalLine:
        case WaveformsPlotMarker::Type::horizontalLine:
            options.lineWidth = 0.5;
            addScatterPlot(graph, id, m.color, std::optional<Colours::Color>{}, options);
            break;
        // A box adds no series but still uses up its j, so the numbers of later markers match
        // their places in entry.markers.
        case WaveformsPlotMarker::Type::box: break;
        }
    }
    // QCustomPlot shows the changes only after a replot.
    view->replot();
}

// Null for anything outside the data. The pointer leads into plotData_, so it must not be kept
// beyond a change of the data.
const WaveformsPlotMarker* WaveformsPlot::marker(int graph, int index) const {
    if (!plotData_ || graph < 0 || index < 0 || size_t(graph) >= plotData_->plotData.size()) return nullptr;
    const auto& markers = plotData_->plotData[size_t(graph)].markers;
    return size_t(index) < markers.size() ? &markers[size_t(index)] : nullptr;
}

// The graph is checked against the data as it is now, since an identifier is only a number and can
// name a graph that has no entry.
int WaveformsPlot::seriesRecords(const QVariant& plotIdentifier) const {
    const auto id = identifier(plotIdentifier);
    if (!id || !plotData_) return 0;
    if (const auto* values = std::get_if<Values>(&*id)) {
        if (size_t(values->graph) >= plotData_->plotData.size()) return 0;
        return int(plotData_->plotData[size_t(values->graph)].numberOfRecords());
    }
    if (const auto* m = std::get_if<Marker>(&*id)) {
        const auto* found = marker(m->graph, m->marker);
        return found ? found->numberOfRecords() : 0;
    }
    return 0;
}

std::optional<double> WaveformsPlot::seriesNumber(const QVariant& plotIdentifier, int field, int index) const {
    const auto id = identifier(plotIdentifier);
    // A negative index has to be turned away before the cast to size_t, which would make it a huge
    // number.
    if (!id || !plotData_ || index < 0) return std::nullopt;
    if (const auto* values = std::get_if<Values>(&*id)) {
        if (size_t(values->graph) >= plotData_->plotData.size()) return std::nullopt;
        return plotData_->plotData[size_t(values->graph)].number(field, size_t(index));
    }
    if (const auto* m = std::get_if<Marker>(&*id)) {
        const auto* found = marker(m->graph, m->marker);
        return found ? found->number(field, index) : std::nullopt;
    }
    return std::nullopt;
}

// Only markers have labels. The record index is ignored, so each record of a marker gets the same
// text.
std::optional<::DataPlot::DataLabel> WaveformsPlot::dataLabel(const QVariant& plotIdentifier, int) const {
    const auto id = identifier(plotIdentifier);
    if (!id) return std::nullopt;
    const auto* m = std::get_if<Marker>(&*id);
    if (!m) return std::nullopt;
    const auto* found = marker(m->graph, m->marker);
    if (!found) return std::nullopt;
    // A subscripted label wins over a plain one. Its HTML carries colour and size, so those two
    // fields stay empty.
    if (found->attributedLabel) return ::DataPlot::DataLabel{subscriptedLabelHTML(*found->attributedLabel), true, {}, {}};
    if (found->label)
        return ::DataPlot::DataLabel{qText(*found->label), false,
                                   found->color ? std::optional(::DataPlot::qColor(*found->color)) : std::nullopt,
                                   found->fontSize};
    return std::nullopt;
}

} // namespace Corvale

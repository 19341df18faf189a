/*
 * Draws the stacked trend panels and answers questions about them, both from one stored copy of
 * the plot data. configure() stores the data and lays out a panel per series, but the curves
 * appear only when setRange() rebuilds the panels and runs setupGraph() for each series. Mouse
 * positions go the other way, from window coordinates to a panel index and then to axis
 * coordinates. Plots are tied to their series by number, so the numbers given to the lines must
 * stay in step with the lookups in seriesRecords() and seriesNumber(). Annotation labels belong to
 * the current panels and are cleared before the panels are replaced.
 */
#include "app/ui/trends/HKTrendsPlot.hpp"

#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "DataPlot/PlotTheme.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

using ::DataPlot::PlotRange;
using Case = HKTrendsPlot::PlotIdentifier::Case;

namespace {

// Identifiers travel as text in a QVariant, for example "1002"; fromNumber() turns them back into
// a number.
QVariant numbered(int number) { return QString::number(number); }

// The result always holds a value, which setupGraph() relies on when it dereferences it without a
// check. Everything but right becomes bottom.
std::optional<::DataPlot::PlotAnnotation::Alignment> alignment(TrendAnnotation::Alignment a) {
    return a == TrendAnnotation::Alignment::right ? ::DataPlot::PlotAnnotation::Alignment::right
                                                  : ::DataPlot::PlotAnnotation::Alignment::bottom;
}

} // namespace

// The inverse of fromNumber() for indexes 0 to 99: values 7 gives 7 and commands 7 gives 1007. The
// markers have fixed numbers and drop their index.
int HKTrendsPlot::PlotIdentifier::number() const {
    switch (kind) {
    case Case::values:
        return index;
    case Case::commands:
        return 1000 + index;
    case Case::permantentVerticalPlotMarker:
        return -111;
    case Case::permantentHorizontalPlotMarker:
        return -110;
    case Case::horizontalPlotMarker:
        return -114;
    case Case::verticalPlotMarker:
        return -115;
    }
    return 0;
}

// An invalid variant, text that is not an integer and a number outside the known ranges all give
// nullopt. For example, 1003 becomes commands 3, while 100 belongs to neither range and is
// refused.
std::optional<HKTrendsPlot::PlotIdentifier> HKTrendsPlot::PlotIdentifier::fromNumber(const QVariant& object) {
    if (!object.isValid()) return std::nullopt;
    bool ok = false;
    const int n = object.toString().toInt(&ok);
    if (!ok) return std::nullopt;
    if (n >= 0 && n <= 99) return PlotIdentifier{Case::values, n};
    if (n >= 1000 && n <= 1099) return PlotIdentifier{Case::commands, n - 1000};
    switch (n) {
    case -111:
        return PlotIdentifier{Case::permantentVerticalPlotMarker, 0};
    case -110:
        return PlotIdentifier{Case::permantentHorizontalPlotMarker, 0};
    case -114:
        return PlotIdentifier{Case::horizontalPlotMarker, 0};
    case -115:
        return PlotIdentifier{Case::verticalPlotMarker, 0};
    default:
        return std::nullopt;
    }
}

HKTrendsPlot::HKTrendsPlot(HKTrendsPreferences* preferences) : preferences_(preferences) {}

HKTrendsPlot::HKTrendsPlot(QWidget* plotView, ::DataPlot::PlotTheme theme, HKTrendsPreferences* preferences)
    : preferences_(preferences) {
    resetGraph(plotView, theme);
}

HKTrendsPlot::~HKTrendsPlot() { annotations_.clear(); }

// Asked anew at each use, so a changed setting takes effect at the next drawing or lookup without
// being stored here.
bool HKTrendsPlot::automaticYRange() const {
    return preferences_ ? preferences_->trendsViewerIsAutomaticYRange()
                        : PreferenceManager::shared().trendsViewerIsAutomaticYRange();
}

// Lays out empty panels and resets the markers; it draws no curves, which is left to setRange().
// Without data one panel is laid out, and with data that has no series the layout is left alone.
void HKTrendsPlot::reloadPlot() {
    annotations_.clear();
    xMarker = yMarker = xPermanentMarker = yPermanentMarker = 0;
    QWidget* host = plotView();
    if (!host) return;
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const int count = plotData_ ? int(plotData_->plotData.size()) : 1;
    if (count >= 1) embedHostingViews(count, paddingTop, paddingBottom);
}

// The count comes from the caller and need not match the number of series. Zero or less removes
// the panels.
void HKTrendsPlot::embedPanels(int count) {
    annotations_.clear();
    if (count > 0)
        embedHostingViews(count, paddingTop, paddingBottom);
    else
        removeHostingViews();
}

// Must be followed by setRange() for the curves to appear. Data without series is still stored,
// but the panels are then not laid out again.
void HKTrendsPlot::configure(const HKTrendsPlotData& data) {
    annotations_.clear();
    if (!data.plotData.empty() && plotView()) embedHostingViews(int(data.plotData.size()), paddingTop, paddingBottom);
    setTheme(data.theme);
    xRange_ = data.xRange;
    xScale_ = 1;
    plotData_ = data;
}

// Gives null for an index beyond the panels laid out, so callers check the result instead of the
// index.
QCPAxisRect* HKTrendsPlot::graph(size_t index) const {
    if (index >= plotViews().size()) return nullptr;
    return plotViews()[index]->axisRect();
}

void HKTrendsPlot::setRange(PlotRange range) {
    // Without a host view or data the call has no effect, and the range passed in is not
    // remembered.
    if (!plotView() || !plotData_) return;
    // A range of no length, such as 5 to 5, would give an axis nothing to span, so the last range
    // stays and the panels are redrawn with it.
    if (range.x0 != range.x1) xRange_ = range;
    Support::namedLogger<"HKTrendsPlot">()->debug("Range: {}", xRange_.description());
    // Every panel is drawn anew from the data.
    annotations_.clear();
    // Keeps the number of panels as configure() or embedPanels() left it. The loop below stops at
    // the shorter of series and panels, because setupGraph() indexes both without checking.
    const int views = int(plotViews().size());
    if (views > 0) embedHostingViews(views, paddingTop, paddingBottom);
    for (size_t i = 0; i < plotData_->plotData.size() && i < plotViews().size(); ++i)
        setupGraph(i, xRange_);
    // A queued replot waits for the event loop, so several requests for one panel end in a single
    // repaint.
    for (QCustomPlot* view : plotViews())
        view->replot(QCustomPlot::rpQueuedReplot);
}

// Must run after the x and y axes are set up, because it copies their ranges to the opposite
// sides.
void HKTrendsPlot::closeFrame(QCPAxisRect* graph, bool isTop) {
    // A right axis (and on the top panel a top axis) without ticks or labels closes the frame.
    QCPAxis* right = graph->axis(QCPAxis::atRight);
    QCPAxis* left = graph->axis(QCPAxis::atLeft);
    QCPAxis* top = graph->axis(QCPAxis::atTop);
    const QPen line(::DataPlot::foregroundQColor(theme()));
    if (right && left) {
        right->setVisible(true);
        right->setRange(left->range());
        right->setTicks(false);
        right->setTickLabels(false);
        right->setBasePen(line);
    }
    if (top) {
        top->setVisible(isTop);
        top->setRange(graph->axis(QCPAxis::atBottom)->range());
        top->setTicks(false);
        top->setTickLabels(false);
        top->setBasePen(line);
    }
}

// The index must be valid for the panels and, when there is data, for the series. Panel 0 is the
// bottom one, so with three panels index 0 gets the 55 px below, index 2 the 10 px above and index
// 1 neither. A single panel gets both.
void HKTrendsPlot::setupGraph(size_t index, PlotRange range) {
    QCustomPlot* view = plotViews()[index];
    const size_t views = plotViews().size();
    const bool isTop = index + 1 == views;
    const bool isBottom = index == 0;
    std::array<double, 4> paddings{0, 0, 0, 0};
    if (views == 1)
        paddings = {0, 0, paddingTop, paddingBottom};
    else if (isBottom)
        paddings = {0, 0, 0, paddingBottom};
    else if (isTop)
        paddings = {0, 0, paddingTop, 0};
    QCPAxisRect* graph = makeGraph(view, paddings, {50, 0, 20, 0});
    if (!graph) return;
    if (!plotData_) {
        setupEmptyPanel(graph, isTop, isBottom, range);
        return;
    }
    const auto& series = plotData_->plotData[index];
    // dataPoint() and markerGraph() work with the same automatic setting; if this call differed,
    // picked points and marker lengths would not fit the drawn axis.
    const PlotRange yRange = series.yRange(automaticYRange());

    XAxisOptions x;
    x.timeAxis = true;
    // The panels share one time axis, so only the bottom one shows its labels.
    x.hideLabels = !isBottom;
    setupXAxis(graph, range.x0, range.x1, 1.0, x);
    YAxisOptions y;
    y.title = QString::fromStdString(series.yTitle);
    y.majorInterval = yRange.majorIntervalLength(1);
    y.minorGridLines = true;
    setupYAxis(graph, yRange.x0, yRange.x1, 1.0, y);
    closeFrame(graph, isTop);

    ScatterOptions line;
    line.lineWidth = 1.5;
    addLine(graph, numbered(int(index)), ::DataPlot::qColor(series.color), line, series.x, series.y);
    if (!series.xCommands.empty()) {
        ScatterOptions commands;
        commands.lineWidth = 0.5;
        // Panel 2 thus has its values under 2 and its commands under 1002, which
        // PlotIdentifier::fromNumber() leads back to the same series.
        addLine(graph, numbered(1000 + int(index)),
                ::DataPlot::qColor(Colours::Color(Colours::ColorCase::caribbeanGreenCrayola, 1)), commands,
                series.xCommands, series.yCommands);
    }
    for (const auto& annotation : series.annotations) {
        auto label = std::make_unique<::DataPlot::PlotAnnotation>(
            annotation.location, ::DataPlot::PlotAnnotation::Coordinates::normal, annotation.color, annotation.fontSize,
            QString::fromStdString(annotation.text), std::nullopt, *alignment(annotation.alignment));
        label->add(graph);
        // The vector owns the labels and keeps them until the next configure(), setRange() or
        // other new layout clears it.
        annotations_.push_back(std::move(label));
    }
}

// A line filled straight from the series (its records are what the data
// source answers): a missing entry keeps its place between its neighbours
// with no value, which breaks the line there.
void HKTrendsPlot::addLine(QCPAxisRect* graph, const QVariant& identifier, QColor color, const ScatterOptions& options,
                           const std::vector<double>& x, const std::vector<double>& y) {
    QCPGraph* plot = makeScatterPlot(graph, color, std::nullopt, options);
    if (!plot) return;
    plot->setProperty("plotIdentifier", identifier);
    plot->setName(identifier.toString());
    // Surplus entries in the longer of the two vectors are ignored.
    const size_t count = std::min(x.size(), y.size());
    QVector<QCPGraphData> points(static_cast<qsizetype>(count));
    double previous = -std::numeric_limits<double>::infinity();
    bool sorted = true;
    for (size_t i = 0; i < count; ++i) {
        double key = x[i];
        double value = y[i];
        // A missing time is placed midway between its neighbours: 10, NaN, 12 gives the key 11. At
        // the start the next time is used, and when no valid time follows directly the previous
        // one is repeated, so 10, NaN, NaN, 12 gives 10, 10, 11, 12. The NaN value breaks the line
        // there.
        if (std::isnan(key)) {
            const double next = i + 1 < count && !std::isnan(x[i + 1]) ? x[i + 1] : previous;
            key = std::isfinite(previous) ? (previous + next) / 2 : next;
            value = std::numeric_limits<double>::quiet_NaN();
        }
        // Equal keys still count as sorted. The flag lets the container skip its own sort, so it
        // must be false as soon as one key goes backwards.
        sorted = sorted && !(key < previous);
        previous = key;
        points[qsizetype(i)] = QCPGraphData(key, value);
    }
    plot->data()->set(points, sorted);
}

// Draws only axes and frame, with a fixed y range of 0 to 10. Equal ends fall back to the stored
// range before the tick interval is derived from the length.
void HKTrendsPlot::setupEmptyPanel(QCPAxisRect* graph, bool isTop, bool isBottom, PlotRange range) {
    if (range.x0 == range.x1) range = xRange_;
    XAxisOptions x;
    x.hideLabels = !isBottom;
    x.majorInterval = range.majorIntervalLength(xScale_);
    setupXAxis(graph, range.x0, range.x1, 1.0, x);
    YAxisOptions y;
    setupYAxis(graph, 0, 10, 1.0, y);
    closeFrame(graph, isTop);
}

// The paddings belong to no panel and give nullopt. With a height of 365 and three panels, 300 px
// remain and each panel takes 100, so y = 160 gives (160 - 55) / 100 = 1.05, which is panel 1.
// With one series or none, the whole area between the paddings is panel 0.
std::optional<int> HKTrendsPlot::panelIndex(double y) const {
    const QWidget* host = plotView();
    if (!host || plotViews().empty()) return std::nullopt;
    const double height = host->height();
    if (y < paddingBottom || y > height - paddingTop) return std::nullopt;
    const size_t seriesCount = plotData_ ? plotData_->plotData.size() : 0;
    if (seriesCount <= 1) return 0;
    const double panelHeight = (height - paddingBottom - paddingTop) / double(plotViews().size());
    return int(std::floor((y - paddingBottom) / panelHeight));
}

// Events carry window coordinates; the result is in the coordinates of the given view, rounded to
// whole pixels.
QPoint HKTrendsPlot::hostPosition(const PlotMouseEvent& event, const QWidget* view) const {
    const QPoint windowPoint(int(std::lround(event.windowPosition.x)), int(std::lround(event.windowPosition.y)));
    return view->mapFrom(view->window(), windowPoint);
}

std::optional<HKTrendsPlotBase::Hit> HKTrendsPlot::panel(const PlotMouseEvent& event) const {
    const QWidget* host = plotView();
    if (!host || plotViews().empty() || !plotData_) return std::nullopt;
    const QPoint local = hostPosition(event, host);
    // Qt counts y downwards while panelIndex() counts upwards, so the position is flipped: in a
    // host 365 high, y = 205 becomes 160. The check after it also catches the upper edge, where
    // the division can yield the number of panels.
    const auto index = panelIndex(host->height() - local.y());
    if (!index || *index < 0 || size_t(*index) >= plotData_->plotData.size()) return std::nullopt;
    return Hit{int(plotData_->plotData[size_t(*index)].id), *index};
}

std::optional<PlotPoint> HKTrendsPlot::dataPoint(int panel, const PlotMouseEvent& event) const {
    if (panel < 0 || !plotData_) return std::nullopt;
    QCPAxisRect* rect = graph(size_t(panel));
    if (!rect) return std::nullopt;
    // Maps into the panel's own view, not the host, because pixelToCoord() expects pixels of the
    // plot widget that holds the axes.
    const QPoint local = hostPosition(event, plotViews()[size_t(panel)]);
    const double values[2] = {rect->axis(QCPAxis::atBottom)->pixelToCoord(local.x()),
                              rect->axis(QCPAxis::atLeft)->pixelToCoord(local.y())};
    const auto point = plotData_->point(values, size_t(panel), automaticYRange());
    return PlotPoint{point.x, point.y};
}

// The graph of a panel that has a series, with the vertical markers spanning its y range.
QCPAxisRect* HKTrendsPlot::markerGraph(std::optional<int> panel) {
    if (!panel || !plotData_ || *panel < 0 || size_t(*panel) >= plotData_->plotData.size()) return nullptr;
    QCPAxisRect* rect = graph(size_t(*panel));
    // Set before the callers hand over to the base class, so a marker is drawn with the extent of
    // its own panel and not that of the one used before.
    if (rect) verticalMarkerExtent = plotData_->plotData[size_t(*panel)].yRange(automaticYRange());
    return rect;
}

// A missing panel, or one without a series, is ignored and leaves existing markers as they are.
void HKTrendsPlot::setVerticalMarker(std::optional<int> panel, double x) {
    if (QCPAxisRect* rect = markerGraph(panel)) {
        DataPlotWithMarkers::setVerticalMarker(x, rect, xRange_, xScale_);
        rect->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
    }
}

void HKTrendsPlot::setPermanentVerticalMarker(std::optional<int> panel, double x) {
    if (QCPAxisRect* rect = markerGraph(panel)) {
        DataPlotWithMarkers::setPermanentVerticalMarker(x, rect, xRange_, xScale_);
        rect->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
    }
}

// Takes the raw event position instead of a data value, and leaves the vertical extent as the last
// placed marker set it.
void HKTrendsPlot::moveVerticalMarker(int panel, const PlotMouseEvent& event) {
    if (panel < 0) return;
    QCPAxisRect* rect = graph(size_t(panel));
    if (!rect) return;
    DataPlotWithMarkers::moveVerticalMarker(hostPosition(event, plotViews()[size_t(panel)]), rect, xRange_, xScale_);
    rect->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

// Clears both the moving marker and the permanent ones of this panel; other panels keep theirs.
void HKTrendsPlot::removeVerticalMarkers(int panel) {
    if (panel < 0) return;
    QCPAxisRect* rect = graph(size_t(panel));
    if (!rect) return;
    removeVerticalMarker(rect);
    removePermanentVerticalMarkers(rect);
    rect->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

// These numbers must equal those in PlotIdentifier::number(), or the markers would not be
// recognised when they are looked up.
QVariant HKTrendsPlot::markerIdentifier(::DataPlot::DataPlotMarker marker) const {
    switch (marker) {
    case ::DataPlot::DataPlotMarker::vertical:
        return numbered(-115);
    case ::DataPlot::DataPlotMarker::horizontal:
        return numbered(-114);
    case ::DataPlot::DataPlotMarker::permantentVertical:
        return numbered(-111);
    case ::DataPlot::DataPlotMarker::permanentHorizontal:
        return numbered(-110);
    }
    return {};
}

// Marker identifiers have index 0 and so pass the size check, but they have no records in the
// series and end at the final 0.
int HKTrendsPlot::seriesRecords(const QVariant& identifier) const {
    const auto id = PlotIdentifier::fromNumber(identifier);
    if (!id || !plotData_ || size_t(id->index) >= plotData_->plotData.size()) return 0;
    const auto& series = plotData_->plotData[size_t(id->index)];
    if (id->kind == Case::values) return int(series.x.size());
    if (id->kind == Case::commands) return int(series.xCommands.size());
    return 0;
}

std::optional<double> HKTrendsPlot::seriesNumber(const QVariant& identifier, int field, int record) const {
    const auto id = PlotIdentifier::fromNumber(identifier);
    // A negative record is refused before the cast to size_t, which would turn it into a huge
    // index.
    if (!id || !plotData_ || record < 0 || size_t(id->index) >= plotData_->plotData.size()) return std::nullopt;
    const auto& series = plotData_->plotData[size_t(id->index)];
    if (id->kind == Case::values) return series.value(field, size_t(record));
    if (id->kind == Case::commands) return series.commandValue(field, size_t(record));
    return std::nullopt;
}

} // namespace Corvale

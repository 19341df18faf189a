#pragma once
// The base of the XY plot classes of the viewer windows (housekeeping trends,
// event waveforms, catalogue event rate and events). A plot draws into one
// container widget (`plotView`), in which it stacks one QCustomPlot per panel
// (`plotViews`, panel 0 at the bottom), each with one themed axis rect
// (`plotGraphs`). Subclasses supply `updatePlot(from, to)` and `reloadPlot()`;
// everything else has a default here.
//
// Panel heights: with n panels in a container of height H, panel i is
// H/n - 1 - (top + bottom)/n high, plus `bottomInset` for panel 0 and plus
// `topInset` for panel n - 1 (one panel fills the container). Panel edges are
// rounded to whole pixels, so 3 panels in 300 px with insets 10 and 55 are
// 132, 78 and 87 px high from the bottom.
//
// Hit tests count y upwards from the container's bottom edge.

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "DataPlot/DataLabel.hpp"
#include "DataPlot/PlotTheme.hpp"
#include "Support/core/errors/Error.hpp"

class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxis;
class QCPAxisRect;
class QCPBars;
class QCPGraph;

namespace Support {
class Formatter;
}

namespace DataPlot {

enum class ScaleType { linear, logarithmic };

// Failures of the plotting layer that reach a caller (writing a PDF file).
class PlotError : public Support::Error {
public:
    static PlotError writeFailed(const QString& path, const QString& reason);

private:
    using Support::Error::Error;
};

// Identifiers of the plots of a graph: raw values equal to their case index.
enum class DefaultPlotIdentifier { values = 0, errors = 1, fit = 2 };
enum class DefaultPlotWithMarkerIdentifier {
    values = 0, errors = 1, fit = 2, verticalPlotMarker = 3, permantentVerticalPlotMarker = 4,
    horizontalPlotMarker = 5, permantentHorizontalPlotMarker = 6,
};
// The identifier stored with a plot (its raw value as text) and back.
template <typename Identifier>
QString plotIdentifier(Identifier id) { return QString::number(int(id)); }
template <typename Identifier, int count>
std::optional<Identifier> identifierFrom(const QVariant& object);

// Styles of a series added to a graph (DataPlot::addScatterPlot, addBarPlot).
struct ScatterOptions {
    std::optional<std::vector<double>> dashPattern;
    bool symbols = false; // ellipse symbols without a line
    bool labels = false;  // data labels at labelOffset and labelRotation, values where the data source gives none; no line
    double lineWidth = 1;
    double symbolSize = 6;
    double labelOffset = 5;
    double labelRotation = 0;
};
struct BarOptions {
    bool basesVary = false; // each bar on its own base (field 2); widths in data coordinates, barWidth unused
    bool horizontal = false;
    bool labels = false;
    double barWidth = 10;
    double lineWidth = 1;
    double labelOffset = 0;
    double labelRotation = 0;
};

class DataPlot {
public:
    DataPlot() = default;
    virtual ~DataPlot();
    DataPlot(const DataPlot&) = delete;
    DataPlot& operator=(const DataPlot&) = delete;

    QWidget* plotView() const { return plotView_; }
    const std::vector<QCustomPlot*>& plotViews() const { return plotViews_; }
    const std::vector<QCPAxisRect*>& plotGraphs() const { return plotGraphs_; }
    PlotTheme theme() const { return theme_; }

    // The text and fill colours that follow the theme.
    Colours::Color themeForegroundColor() const;
    Colours::Color themeFillColor() const;

    // Rebuilds the plots for an x range in data units; equal bounds ask for the default range.
    virtual void updatePlot(double from, double to) = 0;
    void updatePlot() { updatePlot(0, 0); }
    virtual void refreshPlot(double from, double to) { updatePlot(from, to); }
    void refreshPlot() { refreshPlot(0, 0); }
    // Rebuilds hosting views, graphs and plots from the data.
    virtual void reloadPlot() = 0;
    // A new container: resets and reloads.
    virtual void setPlotView(QWidget* container) { resetGraph(container, theme_); }
    virtual void resetGraph(QWidget* container, PlotTheme theme);
    virtual std::optional<QByteArray> pdfRepresentation() const { return std::nullopt; }

    // A themed axis rect in the hosting view; paddings: graph (left, right,
    // top, bottom) and plot area (left, top, right, bottom).
    QCPAxisRect* makeGraph(QCustomPlot* hostingView, std::array<double, 4> graphPaddings = {0, 0, 0, 0},
                           std::array<double, 4> plotAreaPaddings = {0, 0, 0, 0}, bool plotAreaOnlyTheme = false);
    struct XAxisOptions {
        std::optional<QString> title;
        std::optional<double> titleOffset;
        std::optional<double> majorInterval; // plot coordinates; computed when absent
        bool gridLines = true;
        bool hideLabels = false;
        bool ticks = true;
        std::optional<std::vector<double>> tickLocations;
        std::optional<std::vector<std::pair<double, QString>>> customLabels;
        bool timeAxis = false;     // values are Julian dates
        bool newAxis = false;      // a further axis on the other side
        bool newPlotSpace = false; // a further axis keeps a range of its own
        std::shared_ptr<const Support::Formatter> formatter; // label texts; a number format when absent
    };
    struct YAxisOptions {
        std::optional<QString> title;
        std::optional<double> titleOffset;
        std::optional<double> majorInterval;
        bool gridLines = true;
        bool minorGridLines = false;
        bool ticks = true;
        std::optional<int> minorTicks; // 3 when absent
        bool hideLabels = false;
        std::optional<std::vector<std::pair<double, QString>>> customLabels;
        bool newAxis = false;
        std::shared_ptr<const Support::Formatter> formatter;
    };
    // Ranges (data units times `scale`), ticks, grid, labels and title of a
    // graph's x or y axis in the theme's colours. A span without a usable
    // tick step (empty, reversed or not finite) keeps automatic ticks. Ticks
    // point into the plot area; grid lines stand only where the axis has
    // tick locations, so an axis without ticks (a time axis apart, which has
    // its calendar ticks) draws no grid.
    QCPAxis* setupXAxis(QCPAxisRect* graph, double from, double to, double scale, const XAxisOptions& options);
    QCPAxis* setupYAxis(QCPAxisRect* graph, double from, double to, double scale, const YAxisOptions& options);

    // A closed frame of four axes over 0...1: labelled bottom and left axes,
    // a top axis without labels and a right axis without labels or ticks.
    void addFrameAxes(QCPAxisRect* graph, const std::optional<QString>& xTitle, const std::optional<QString>& yTitle);
    struct FrameAxes {
        QCPAxis* bottom = nullptr;
        QCPAxis* top = nullptr;
        QCPAxis* left = nullptr;
        QCPAxis* right = nullptr;
    };
    // Places the frame axes at the near ends and a hair (0.9999 of the
    // length) inside the far ends of the ranges, sets the scale types and
    // then calls `completion` with the bottom and left axes.
    void positionFrameAxes(QCPAxisRect* graph, const FrameAxes& axes, ScaleType xScaleType, ScaleType yScaleType,
                           const std::function<void(QCPAxis* bottom, QCPAxis* left)>& completion = {});
    // Where positionFrameAxes placed an axis (in the other direction's plot coordinates).
    static std::optional<double> orthogonalPosition(const QCPAxis* axis);
    // The axis's title in the theme's foreground colour, displaced from its
    // place by (x to the right, y upwards) pixels.
    void setAxisTitle(const QString& title, QCPAxis* axis, std::array<int, 2> displacement);
    static QPointF titleDisplacement(const QCPAxis* axis);

    // A text pinned at a point of the graph: `location` in data units, else
    // `relativeLocation` as fractions of the visible ranges (in decades on a
    // logarithmic axis), else at the plot area's top-left corner. The text
    // stands above and to the right of its point, in `color` or the theme's
    // foreground colour.
    struct TextAnnotationOptions {
        std::optional<std::array<float, 2>> location;
        std::optional<std::array<double, 2>> relativeLocation;
        std::optional<QString> fontName;
        float fontSize = 12;
        std::optional<QColor> color;
    };
    void addTextAnnotation(const QString& text, QCPAxisRect* graph, const TextAnnotationOptions& options);
    // The same for rich text (HTML), whose colours and fonts come with it;
    // it hangs below and to the right of its point.
    void addAttributedTextAnnotation(const QString& html, QCPAxisRect* graph, std::optional<std::array<float, 2>> location,
                                     std::optional<std::array<double, 2>> relativeLocation);

    // The data source of every series: records of a plot by its identifier;
    // field 0 is x (a bar's location), field 1 is y (a bar's tip), field 2 a
    // bar's own base when bases vary; an absent x or y is a gap, an absent
    // base the common one.
    virtual int numberOfRecords(const QVariant& identifier) const { (void)identifier; return 0; }
    virtual std::optional<double> number(const QVariant& identifier, int field, int index) const {
        (void)identifier; (void)field; (void)index;
        return std::nullopt;
    }
    // The data label of a record, shown whether or not the plot has labels
    // on; nothing: no label, or with labels on the record's value.
    virtual std::optional<DataLabel> dataLabel(const QVariant& identifier, int index) const {
        (void)identifier; (void)index;
        return std::nullopt;
    }
    // Fills a series from the data source again.
    void reloadData(QCPAbstractPlottable* plot) const;
    static QVariant identifierOf(const QCPAbstractPlottable* plot);
    static QCPAbstractPlottable* plotWithIdentifier(const QCPAxisRect* graph, const QVariant& identifier);

    using ScatterOptions = ::DataPlot::ScatterOptions;
    using BarOptions = ::DataPlot::BarOptions;
    // A line (in `color`, else the theme's foreground) or symbols (outlined in
    // `color` only, filled with `fillColor`) on a graph; nothing without a
    // graph. Records show the data source's labels (plain ones in the theme's
    // foreground colour); with labels on, the others their values, and no
    // line is drawn (PlotSeries.hpp). The plot is a ScatterPlot; bars are a
    // BarPlot.
    QCPGraph* makeScatterPlot(QCPAxisRect* graph, std::optional<QColor> color, std::optional<QColor> fillColor,
                              const ScatterOptions& options);
    QCPBars* makeBarPlot(QCPAxisRect* graph, QColor fillColor, QColor lineColor, const BarOptions& options);
    // Identified series: an Identifier's raw value (a number) or a name (a string).
    QCPGraph* addScatterPlot(QCPAxisRect* graph, const QVariant& identifier, std::optional<QColor> color,
                             std::optional<QColor> fillColor = std::nullopt, const ScatterOptions& options = {});
    QCPGraph* addScatterPlot(QCPAxisRect* graph, const QVariant& identifier, const std::optional<Colours::Color>& color,
                             const std::optional<Colours::Color>& fillColor, const ScatterOptions& options = {});
    QCPGraph* addThemedScatterPlot(QCPAxisRect* graph, const QString& name, std::optional<QColor> fillColor = std::nullopt,
                                   const ScatterOptions& options = {});
    // Bars in the theme's fill and foreground colours unless given.
    QCPBars* addBarPlot(QCPAxisRect* graph, const QVariant& identifier, std::optional<QColor> fillColor = std::nullopt,
                        std::optional<QColor> lineColor = std::nullopt, const BarOptions& options = {});

    // "red", "green", ... "verylightgray", "black"; nothing for other names.
    static std::optional<QColor> plotColor(const std::optional<QString>& name);

    // Stacks `count` (at least 1) hosting views in the container, panel 0 at the bottom.
    void embedHostingViews(int count, double topInset, double bottomInset);
    void removeHostingViews();
    // Lays the panels out again for the container's current size.
    virtual void layoutHostingViews();

    // The visible x range of a graph in data units (x values were stored times `scale`).
    static std::pair<double, double> visibleXRange(const QCPAxisRect* graph, double scale);
    // The panel under a point of the container (Qt coordinates), by its height only.
    std::optional<int> plotViewIndex(QPoint pointInContainer) const;
    // Whether a point given in `reference`'s coordinates lies in the container (edges included).
    bool containsEvent(QPoint point, const QWidget* reference) const;

    // All panels on one PDF page of the media box (points = pixels), each at its place.
    std::optional<QByteArray> pdfData(QRectF mediaBox) const;
    // The same written atomically to a file; PlotError when it cannot be written.
    void writePDF(const QString& path, QRectF mediaBox) const;

protected:
    void setTheme(PlotTheme theme) { theme_ = theme; }
    // A new hosting view in the container, appended to plotViews (not laid out).
    QCustomPlot* addHostingView();

private:
    class LayoutWatcher;
    QPointer<QWidget> plotView_;
    std::vector<QCustomPlot*> plotViews_;
    std::vector<QCPAxisRect*> plotGraphs_;
    PlotTheme theme_ = PlotTheme::black;
    double topInset_ = 0;
    double bottomInset_ = 0;
    LayoutWatcher* watcher_ = nullptr;
};

// The axis range on which values[0] (or 0 when that is lower) sits at
// fractions[0] and values[1] at fractions[1] of the axis; single precision.
std::array<float, 2> linearRange(std::array<float, 2> values, std::array<float, 2> fractions);
// The decimal logarithms of the bounds of a logarithmic axis on which `low`
// sits at fractions[0] and `high` at fractions[1]; single precision.
std::array<float, 2> logRange(std::array<float, 2> fractions, float low, float high);

template <typename Identifier, int count>
std::optional<Identifier> identifierFrom(const QVariant& object) {
    if (!object.isValid()) return std::nullopt;
    bool ok = false;
    const int value = object.toString().toInt(&ok);
    if (!ok || value < 0 || value >= count) return std::nullopt;
    return Identifier(value);
}

} // namespace DataPlot

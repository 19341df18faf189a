#pragma once
// A text label pinned to a point of a graph, in data units or as fractions
// of the visible axis ranges. Adding a label that is already on a graph moves
// it there (the old label is taken off first), so a remove always clears it.

#include <QColor>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/DataLabel.hpp"
#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "colours/Color.hpp"

class QCPAbstractItem;
class QCPAxisRect;
class QCPItemText;
class QCustomPlot;

namespace DataPlot {

class PlotAnnotation {
public:
    enum class Alignment { top = 0, center = 1, bottom = 2, left = 3, right = 4 };
    enum class Coordinates { data = 0, normal = 1 };

    PlotAnnotation(std::array<double, 2> location, Coordinates coordinates, QColor color, float fontSize,
                   std::optional<QString> label, std::optional<QString> attributedLabel, Alignment alignment);
    PlotAnnotation(std::array<double, 2> location, Coordinates coordinates, const Colours::Color& color,
                   float fontSize, std::optional<QString> label, std::optional<QString> attributedLabel,
                   Alignment alignment);
    ~PlotAnnotation();
    PlotAnnotation(const PlotAnnotation&) = delete;
    PlotAnnotation& operator=(const PlotAnnotation&) = delete;

    PlotPoint location;
    QColor color;
    float fontSize;
    std::optional<QString> label;
    std::optional<QString> attributedLabel; // rich text (HTML); shown when there is no plain label
    Alignment alignment;
    Coordinates coordinates;

    // Puts the label on the graph (moving it from where it was).
    void add(QCPAxisRect* graph);
    void addText(const QString& text, QCPAxisRect* graph, Alignment alignment, QColor color, double x, double y,
                 float fontSize);
    // The same for rich text, which carries its own colours and fonts.
    void addAttributedText(const QString& html, QCPAxisRect* graph, Alignment alignment, double x, double y);
    // Replaces the shown text of a plain (respectively rich-text) label.
    void setLabel(const QString& text);
    void setAttributedLabel(const QString& html);
    // Re-anchors the label at `location` (normal coordinates follow the axes' current ranges).
    void updateLocation();
    void remove();
    bool isOnGraph() const { return !item_.isNull(); }
    // The plain label's item, or the rich-text label's (nothing for the other kind).
    QCPItemText* item() const;
    class RichTextItem* richTextItem() const;

    // A normal-coordinate point in the data units of a graph's visible ranges.
    static std::optional<PlotPoint> dataPoint(std::optional<PlotPoint> normal, const QCPAxisRect* graph);

private:
    void place(QCPAxisRect* graph, const QString& text, bool richText, QColor color, float size, Alignment alignment,
               PlotPoint at);
    QPointer<QCPAbstractItem> item_;
    QPointer<QCustomPlot> plot_;
    QCPAxisRect* graph_ = nullptr;
};

// A mark drawn as a small data series of its own: a symbol or label at a
// point, a vertical or horizontal line, or a box outline.
struct PlotMarker {
    enum class MarkerType { symbol = 0, label = 1, verticalLine = 2, horizontalLine = 3, box = 4 };

    MarkerType type = MarkerType::symbol;
    double x = 0;
    double y = 0;
    PlotRange xRange;
    PlotRange yRange;
    std::optional<QString> label;
    std::optional<QString> attributedLabel;
    std::optional<float> fontSize;
    std::optional<Colours::Color> color;
    std::optional<QColor> nsColor;
    bool rotate = false;
    std::optional<Colours::Color> lineColor;
    std::optional<QColor> lineNsColor;
    float lineWidth = 1;
    std::optional<std::vector<double>> dashPattern;

    static PlotMarker symbol(double x, double y, std::optional<Colours::Color> color);
    static PlotMarker labelledSymbol(double x, double y, QString label, std::optional<float> fontSize, bool rotate,
                                     std::optional<Colours::Color> color, std::optional<QColor> nsColor = {});
    static PlotMarker attributedSymbol(double x, double y, QString attributedLabel, bool rotate,
                                       std::optional<Colours::Color> color, std::optional<QColor> nsColor = {});
    static PlotMarker verticalLine(PlotRange yRange, double x, std::optional<QString> label = {},
                                   std::optional<Colours::Color> color = {}, float lineWidth = 1);
    static PlotMarker horizontalLine(PlotRange xRange, double y, std::optional<QString> label = {},
                                     std::optional<Colours::Color> color = {}, float lineWidth = 1);
    static PlotMarker box(PlotRange xRange, PlotRange yRange, std::optional<QString> label = {},
                          std::optional<Colours::Color> color = {}, std::optional<Colours::Color> lineColor = {},
                          float lineWidth = 1);

    int numberOfRecords() const;
    // Field 0 (x) or 1 (y) of a record; nothing for other fields and the box's closing break.
    std::optional<double> number(int field, int index) const;
    std::array<std::optional<double>, 3> xValues() const;
    std::array<std::optional<double>, 3> yValues() const;
    std::array<std::optional<double>, 6> boxXValues() const;
    std::array<std::optional<double>, 6> boxYValues() const;
    // The label's colour: `color`, else `nsColor`, else none.
    std::optional<QColor> labelColor() const;
    // The marker's label as the data label of its records (DataPlot::dataLabel):
    // the rich-text label as it is, else the plain label in its colour and
    // size; nothing without a label.
    std::optional<DataLabel> labelLayer() const;
    // The marker's label on a graph at its first record: the rich-text label
    // as it is, else the plain label in its colour and size, right-aligned;
    // nothing without a label or graph.
    QCPAbstractItem* addLabel(QCPAxisRect* graph) const;
    // The label as a tick label of an axis at `x` (respectively `y`), 3
    // pixels off the axis, a quarter turn when rotated; nothing without a label.
    struct AxisLabel {
        double tickLocation = 0;
        QString text;
        std::optional<QColor> color;
        double offset = 3;
        double rotation = 0; // radians
    };
    std::optional<AxisLabel> xAxisLabel() const;
    std::optional<AxisLabel> yAxisLabel() const;
};

} // namespace DataPlot

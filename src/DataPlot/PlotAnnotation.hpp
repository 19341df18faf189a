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

#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "colours/Color.hpp"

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
    std::optional<QString> attributedLabel; // rich text; shown when there is no plain label
    Alignment alignment;
    Coordinates coordinates;

    // Puts the label on the graph (moving it from where it was).
    void add(QCPAxisRect* graph);
    void addText(const QString& text, QCPAxisRect* graph, Alignment alignment, QColor color, double x, double y,
                 float fontSize);
    void setLabel(const QString& text);
    // Re-anchors the label at `location` (normal coordinates follow the axes' current ranges).
    void updateLocation();
    void remove();
    bool isOnGraph() const { return !item_.isNull(); }
    QCPItemText* item() const { return item_.data(); }

    // A normal-coordinate point in the data units of a graph's visible ranges.
    static std::optional<PlotPoint> dataPoint(std::optional<PlotPoint> normal, const QCPAxisRect* graph);

private:
    void place(QCPAxisRect* graph, const QString& text, bool richText, QColor color, float size, Alignment alignment,
               PlotPoint at);
    QPointer<QCPItemText> item_;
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
};

} // namespace DataPlot

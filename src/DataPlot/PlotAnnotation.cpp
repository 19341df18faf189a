/*
 * Places text labels on graphs and describes markers as short data series. An annotation holds at
 * most one plot item: the adding methods all end in place(), which removes the old item, makes a
 * plain or rich-text one and pins it in data units. The setters, updateLocation() and remove()
 * then work on that item. A marker keeps no item: its factories fill in the fields its type needs,
 * number() serves them record by record with an empty value as a break, and addLabel() makes an
 * item that it hands to the caller.
 */
#include "DataPlot/PlotAnnotation.hpp"

#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/PlotTheme.hpp"
#include "DataPlot/RichTextItem.hpp"

namespace DataPlot {
namespace {

Qt::Alignment positionAlignment(PlotAnnotation::Alignment alignment) {
    // Which corner of the text sits on the anchor: top hangs the text below
    // and to the right, center puts it to the right, bottom and left above and
    // to the right, right above and to the left.
    switch (alignment) {
    case PlotAnnotation::Alignment::top: return Qt::AlignLeft | Qt::AlignTop;
    case PlotAnnotation::Alignment::center: return Qt::AlignLeft | Qt::AlignVCenter;
    case PlotAnnotation::Alignment::bottom:
    case PlotAnnotation::Alignment::left: return Qt::AlignLeft | Qt::AlignBottom;
    case PlotAnnotation::Alignment::right: return Qt::AlignRight | Qt::AlignBottom;
    }
    // Reached just for a value outside the enum, which is treated like bottom and left.
    return Qt::AlignLeft | Qt::AlignBottom;
}

// Turns a fraction of the visible range into an axis value; fractions outside 0 to 1 extrapolate.
// A logarithmic axis is interpolated in decades, so that 0.5 lands midway on screen: for a range
// of 1 to 1000 it gives 10^1.5, about 31.6, where the linear formula would give 500.5. The
// logarithmic branch needs a range of positive bounds.
double normalToData(const QCPAxis* axis, double f) {
    const QCPRange range = axis->range();
    const double location = range.lower;
    const double length = range.size();
    if (axis->scaleType() == QCPAxis::stLogarithmic)
        return std::pow(10.0, std::log10((location + length) / location) * f + std::log10(location));
    return location + length * f;
}

} // namespace

// Stores the settings; nothing is drawn before one of the adding methods is called.
PlotAnnotation::PlotAnnotation(std::array<double, 2> at, Coordinates kind, QColor textColor, float size,
                               std::optional<QString> text, std::optional<QString> attributed, Alignment align)
    : location{at[0], at[1]}, color(textColor), fontSize(size), label(std::move(text)),
      attributedLabel(std::move(attributed)), alignment(align), coordinates(kind) {}

PlotAnnotation::PlotAnnotation(std::array<double, 2> at, Coordinates kind, const Colours::Color& textColor, float size,
                               std::optional<QString> text, std::optional<QString> attributed, Alignment align)
    : PlotAnnotation(at, kind, qColor(textColor), size, std::move(text), std::move(attributed), align) {}

// The label leaves the plot together with its annotation, so the annotation has to be kept for as
// long as the label should show.
PlotAnnotation::~PlotAnnotation() { remove(); }

// Measures against the bottom and left axes, whichever other axes the graph has; without both of
// them there is no point to give.
std::optional<PlotPoint> PlotAnnotation::dataPoint(std::optional<PlotPoint> normal, const QCPAxisRect* graph) {
    if (!normal || !graph) return std::nullopt;
    const QCPAxis* x = graph->axis(QCPAxis::atBottom);
    const QCPAxis* y = graph->axis(QCPAxis::atLeft);
    if (!x || !y) return std::nullopt;
    return PlotPoint{normalToData(x, normal->x), normalToData(y, normal->y)};
}

void PlotAnnotation::add(QCPAxisRect* graph) {
    if (!graph) return;
    // Normal coordinates are converted with the ranges of this moment. The item is pinned in data
    // units, so after a zoom or pan it moves with the data until updateLocation() is called.
    const auto at = coordinates == Coordinates::data ? std::optional(location) : dataPoint(location, graph);
    if (!at) return;
    // A plain label wins over the rich-text one, even when its string is empty, because the test
    // is for presence.
    if (label)
        place(graph, *label, false, color, fontSize, alignment, *at);
    else if (attributedLabel)
        addAttributedText(*attributedLabel, graph, alignment, at->x, at->y);
}

// Takes its point in data units whatever `coordinates` says, and leaves the annotation's own
// fields unchanged. A later updateLocation() therefore moves this text to `location`, not back to
// x and y.
void PlotAnnotation::addText(const QString& text, QCPAxisRect* graph, Alignment align, QColor textColor, double x,
                             double y, float size) {
    if (!graph) return;
    place(graph, text, false, textColor, size, align, {x, y});
}

void PlotAnnotation::addAttributedText(const QString& html, QCPAxisRect* graph, Alignment align, double x, double y) {
    if (!graph) return;
    // The colour and size are placeholders, as the rich-text branch of place() does not read them.
    place(graph, html, true, QColor(), 0, align, {x, y});
}

void PlotAnnotation::place(QCPAxisRect* graph, const QString& text, bool richText, QColor textColor, float size,
                           Alignment align, PlotPoint at) {
    remove(); // a label lives on one graph at a time
    QCustomPlot* plot = graph->parentPlot();
    if (richText) {
        // The plot owns the new item. item_ is a QPointer, so it turns null by itself if the plot
        // deletes the item first.
        auto* item = new RichTextItem(plot);
        item->setHtml(text);
        item->setPositionAlignment(positionAlignment(align));
        item->setPadding(QMargins(2, 2, 2, 2));
        pinToData(item, item->position, graph, at.x, at.y);
        item_ = item;
    } else {
        auto* item = plainTextItem(plot, text, textColor, size);
        item->setPositionAlignment(positionAlignment(align));
        item->setPadding(QMargins(2, 2, 2, 2));
        pinToData(item, item->position, graph, at.x, at.y);
        item_ = item;
    }
    // Kept because remove() has to ask the plot that owns the item.
    plot_ = plot;
    // A plain pointer that does not clear itself as the QPointers do; the rect has to live as long
    // as the label.
    graph_ = graph;
}

QCPItemText* PlotAnnotation::item() const { return qobject_cast<QCPItemText*>(item_.data()); }

// dynamic_cast works without the Q_OBJECT macro in the target class, which qobject_cast would
// require.
RichTextItem* PlotAnnotation::richTextItem() const { return dynamic_cast<RichTextItem*>(item_.data()); }

// Changes the shown item and not the `label` field, so a later add() brings back the field's text.
// It does nothing when no plain label is on a graph.
void PlotAnnotation::setLabel(const QString& text) {
    if (auto* plain = item()) plain->setText(text);
}

void PlotAnnotation::setAttributedLabel(const QString& html) {
    if (auto* rich = richTextItem()) rich->setHtml(html);
}

// Moves the existing item without making a new one; the change shows at the next replot. With a
// normal x of 0.5, a range of 0 to 10 puts the label at 5, and after zooming to 0 to 4 this call
// moves it to 2.
void PlotAnnotation::updateLocation() {
    if (!item_ || !plot_) return;
    const auto at = coordinates == Coordinates::data ? std::optional(location) : dataPoint(location, graph_);
    if (!at) return;
    if (auto* plain = item()) plain->position->setCoords(at->x, at->y);
    else if (auto* rich = richTextItem()) rich->position->setCoords(at->x, at->y);
}

// QCustomPlot deletes the item it removes. If the plot is already gone its items went with it, and
// what remains is to clear the pointers. A second call finds them null and changes nothing.
void PlotAnnotation::remove() {
    if (item_ && plot_) plot_->removeItem(item_.data());
    item_ = nullptr;
    plot_ = nullptr;
    graph_ = nullptr;
}

PlotMarker PlotMarker::symbol(double x, double y, std::optional<Colours::Color> color) {
    PlotMarker m;
    m.type = MarkerType::symbol;
    m.x = x;
    m.y = y;
    m.color = color;
    return m;
}

PlotMarker PlotMarker::labelledSymbol(double x, double y, QString label, std::optional<float> fontSize, bool rotate,
                                      std::optional<Colours::Color> color, std::optional<QColor> nsColor) {
    // The type stays `symbol` even with a text; what marks the point as labelled is the presence
    // of `label`.
    PlotMarker m = symbol(x, y, color);
    m.label = std::move(label);
    m.fontSize = fontSize;
    m.rotate = rotate;
    m.nsColor = nsColor;
    return m;
}

PlotMarker PlotMarker::attributedSymbol(double x, double y, QString attributedLabel, bool rotate,
                                        std::optional<Colours::Color> color, std::optional<QColor> nsColor) {
    PlotMarker m = symbol(x, y, color);
    // Goes into attributedLabel alone, so the axis label methods, which read `label`, return
    // nothing for this marker.
    m.attributedLabel = std::move(attributedLabel);
    m.rotate = rotate;
    m.nsColor = nsColor;
    return m;
}

PlotMarker PlotMarker::verticalLine(PlotRange yRange, double x, std::optional<QString> label,
                                    std::optional<Colours::Color> color, float lineWidth) {
    PlotMarker m;
    m.type = MarkerType::verticalLine;
    m.yRange = yRange;
    m.x = x;
    // Not part of the line, whose y values come from yRange; yAxisLabel() would use it as its tick
    // location.
    m.y = 0;
    m.label = std::move(label);
    m.color = color;
    m.lineWidth = lineWidth;
    return m;
}

PlotMarker PlotMarker::horizontalLine(PlotRange xRange, double y, std::optional<QString> label,
                                      std::optional<Colours::Color> color, float lineWidth) {
    PlotMarker m;
    m.type = MarkerType::horizontalLine;
    m.xRange = xRange;
    m.y = y;
    // Not part of the line, whose x values come from xRange; xAxisLabel() would use it as its tick
    // location.
    m.x = 1;
    m.label = std::move(label);
    m.color = color;
    m.lineWidth = lineWidth;
    return m;
}

PlotMarker PlotMarker::box(PlotRange xRange, PlotRange yRange, std::optional<QString> label,
                           std::optional<Colours::Color> color, std::optional<Colours::Color> lineColor,
                           float lineWidth) {
    PlotMarker m;
    m.type = MarkerType::box;
    m.xRange = xRange;
    m.yRange = yRange;
    m.label = std::move(label);
    m.color = color;
    m.lineColor = lineColor;
    m.lineWidth = lineWidth;
    return m;
}

// The number of indices to ask number() for. A line has its two ends, without the trailing break
// that xValues() and yValues() add. A box has five corners, the first repeated to close the
// outline, and a sixth record that is the break.
int PlotMarker::numberOfRecords() const {
    switch (type) {
    case MarkerType::symbol:
    case MarkerType::label: return 1;
    case MarkerType::verticalLine:
    case MarkerType::horizontalLine: return 2;
    case MarkerType::box: return 6;
    }
    return 0;
}

// Symbols and labels ignore the index. Lines take index 0 as the start and any other index as the
// end, so just the box needs a range check before it reads its arrays.
std::optional<double> PlotMarker::number(int field, int index) const {
    if (field != 0 && field != 1) return std::nullopt;
    switch (type) {
    case MarkerType::symbol:
    case MarkerType::label: return field == 0 ? x : y;
    case MarkerType::verticalLine: return field == 0 ? x : (index == 0 ? yRange.x0 : yRange.x1);
    case MarkerType::horizontalLine: return field == 1 ? y : (index == 0 ? xRange.x0 : xRange.x1);
    case MarkerType::box:
        if (index < 0 || index >= 6) return std::nullopt;
        return field == 0 ? boxXValues()[size_t(index)] : boxYValues()[size_t(index)];
    }
    return std::nullopt;
}

// The two ends and an empty value that breaks the line after them. Types other than the two lines
// give three empty values.
std::array<std::optional<double>, 3> PlotMarker::xValues() const {
    if (type == MarkerType::verticalLine) return {x, x, std::nullopt};
    if (type == MarkerType::horizontalLine) return {xRange.x0, xRange.x1, std::nullopt};
    return {};
}

std::array<std::optional<double>, 3> PlotMarker::yValues() const {
    if (type == MarkerType::verticalLine) return {yRange.x0, yRange.x1, std::nullopt};
    if (type == MarkerType::horizontalLine) return {y, y, std::nullopt};
    return {};
}

// Walks the outline in step with boxYValues(); the two orders must stay matched. With x from 1 to
// 3 and y from 2 to 5 the pairs are (1,2), (3,2), (3,5), (1,5), (1,2) and then the break.
std::array<std::optional<double>, 6> PlotMarker::boxXValues() const {
    if (type != MarkerType::box) return {};
    return {xRange.x0, xRange.x1, xRange.x1, xRange.x0, xRange.x0, std::nullopt};
}

std::array<std::optional<double>, 6> PlotMarker::boxYValues() const {
    if (type != MarkerType::box) return {};
    return {yRange.x0, yRange.x0, yRange.x1, yRange.x1, yRange.x0, std::nullopt};
}

std::optional<QColor> PlotMarker::labelColor() const {
    if (color) return qColor(*color);
    return nsColor;
}

std::optional<DataLabel> PlotMarker::labelLayer() const {
    if (attributedLabel) return DataLabel{*attributedLabel, true, std::nullopt, std::nullopt};
    if (label) return DataLabel{*label, false, labelColor(), fontSize};
    return std::nullopt;
}

// The first record is the point itself for a symbol, the yRange.x0 end of a vertical line, the
// xRange.x0 end of a horizontal one and the (x0, y0) corner of a box. The plot owns the item and
// the marker keeps no pointer to it, so a caller who wants to remove it must hold on to the
// result.
QCPAbstractItem* PlotMarker::addLabel(QCPAxisRect* graph) const {
    if (!graph || (!label && !attributedLabel)) return nullptr;
    const double at[2] = {number(0, 0).value_or(0), number(1, 0).value_or(0)};
    if (attributedLabel) {
        auto* item = new RichTextItem(graph->parentPlot());
        item->setHtml(*attributedLabel);
        pinToData(item, item->position, graph, at[0], at[1]);
        return item;
    }
    // The check at the top leaves `label` set here, since there is no rich-text label.
    auto* item = plainTextItem(graph->parentPlot(), *label, labelColor(), fontSize);
    pinToData(item, item->position, graph, at[0], at[1]);
    return item;
}

std::optional<PlotMarker::AxisLabel> PlotMarker::xAxisLabel() const {
    if (!label) return std::nullopt;
    return AxisLabel{x, *label, labelColor(), 3, rotate ? 1.5707962 : 0};
}

std::optional<PlotMarker::AxisLabel> PlotMarker::yAxisLabel() const {
    if (!label) return std::nullopt;
    return AxisLabel{y, *label, labelColor(), 3, rotate ? 1.5707962 : 0};
}

} // namespace DataPlot

/*
 * Creates scatter, line and bar plots on a graph and fills them from the data source. The make
 * functions only style a plottable; the add functions also store an identifier on it and call
 * reloadData, which reads that identifier back to ask for the right records. Later reloads need
 * nothing but the plottable. Records may come in any order: the series is sorted by x for
 * QCustomPlot, and the way back to the record indices is kept with the plot.
 */
#include "DataPlot/DataPlot.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <qcustomplot.h>

#include "DataPlot/PlotSeries.hpp"

namespace DataPlot {
namespace {

// The identifier is kept as a dynamic property of the plottable, so no separate table has to
// follow when plots are deleted.
const char* const identifierProperty = "plotIdentifier";

QCPAxis* keyAxis(QCPAxisRect* graph) { return graph->axis(QCPAxis::atBottom); }
QCPAxis* valueAxis(QCPAxisRect* graph) { return graph->axis(QCPAxis::atLeft); }

} // namespace

// Returns a styled but empty plot, without an identifier. The constructor registers it with the
// axes' QCustomPlot, which then owns it, so callers must not delete it themselves.
QCPGraph* DataPlot::makeScatterPlot(QCPAxisRect* graph, std::optional<QColor> color, std::optional<QColor> fillColor,
                                    const ScatterOptions& o) {
    if (!graph) return nullptr;
    auto* plot = new ScatterPlot(keyAxis(graph), valueAxis(graph));
    if (o.symbols) {
        // Ellipse symbols, outlined in the given colour only (no theme colour), no line.
        QCPScatterStyle symbol(QCPScatterStyle::ssCircle, o.symbolSize);
        // The pen is set even without a colour: a scatter style whose pen was never set would
        // borrow the graph's pen and show an outline.
        symbol.setPen(color ? QPen(*color, o.lineWidth) : QPen(Qt::NoPen));
        if (fillColor) symbol.setBrush(*fillColor);
        plot->setScatterStyle(symbol);
        plot->setLineStyle(QCPGraph::lsNone);
    } else {
        QPen pen(color.value_or(qColor(themeForegroundColor())), o.lineWidth);
        if (o.dashPattern && !o.dashPattern->empty()) {
            QVector<qreal> dashes;
            // Qt counts dash lengths in pen widths, the pattern is in points.
            const double width = o.lineWidth > 0 ? o.lineWidth : 1;
            // A pattern of 6 and 3 points at line width 2 becomes 3 and 1.5 pen widths. A width of
            // zero counts as 1, which avoids a division by zero.
            for (double d : *o.dashPattern) dashes << d / width;
            pen.setDashPattern(dashes);
        }
        plot->setPen(pen);
        plot->setLineStyle(QCPGraph::lsLine);
    }
    plot->setLabelColor(qColor(themeForegroundColor()));
    // Labels take the place of the connecting line, whichever branch ran above; symbols, if
    // chosen, stay.
    if (o.labels) {
        plot->showLabels(o.labelOffset, o.labelRotation);
        plot->setLineStyle(QCPGraph::lsNone);
    }
    return plot;
}

QCPBars* DataPlot::makeBarPlot(QCPAxisRect* graph, QColor fillColor, QColor lineColor, const BarOptions& o) {
    if (!graph) return nullptr;
    // Horizontal bars swap the axes: field 0 of a record is then the place along the left axis and
    // field 1 the length along the bottom one.
    auto* bars = o.horizontal ? new BarPlot(valueAxis(graph), keyAxis(graph)) : new BarPlot(keyAxis(graph), valueAxis(graph));
    bars->setPen(QPen(lineColor, o.lineWidth));
    bars->setBrush(fillColor);
    if (o.basesVary) {
        bars->setWidthType(QCPBars::wtPlotCoords); // widths in data coordinates, the default width
        bars->setBases({});                        // filled from the data source with the records
    } else {
        // An absolute width is in pixels, so these bars keep their thickness when the axis range
        // changes.
        bars->setWidthType(QCPBars::wtAbsolute);
        bars->setWidth(o.barWidth);
    }
    bars->setLabelColor(qColor(themeForegroundColor()));
    if (o.labels) bars->showLabels(o.labelOffset, o.labelRotation);
    return bars;
}

QCPGraph* DataPlot::addScatterPlot(QCPAxisRect* graph, const QVariant& identifier, std::optional<QColor> color,
                                   std::optional<QColor> fillColor, const ScatterOptions& options) {
    QCPGraph* plot = makeScatterPlot(graph, color, fillColor, options);
    if (!plot) return nullptr;
    plot->setProperty(identifierProperty, identifier);
    plot->setName(identifier.toString());
    // The identifier must be stored before this call, since reloadData takes it from the plot.
    reloadData(plot);
    return plot;
}

QCPGraph* DataPlot::addScatterPlot(QCPAxisRect* graph, const QVariant& identifier,
                                   const std::optional<Colours::Color>& color,
                                   const std::optional<Colours::Color>& fillColor, const ScatterOptions& options) {
    return addScatterPlot(graph, identifier, color ? std::optional(qColor(*color)) : std::nullopt,
                          fillColor ? std::optional(qColor(*fillColor)) : std::nullopt, options);
}

QCPGraph* DataPlot::addThemedScatterPlot(QCPAxisRect* graph, const QString& name, std::optional<QColor> fillColor,
                                         const ScatterOptions& options) {
    return addScatterPlot(graph, QVariant(name), std::optional(qColor(themeForegroundColor())), fillColor, options);
}

QCPBars* DataPlot::addBarPlot(QCPAxisRect* graph, const QVariant& identifier, std::optional<QColor> fillColor,
                              std::optional<QColor> lineColor, const BarOptions& options) {
    QCPBars* bars = makeBarPlot(graph, fillColor.value_or(qColor(themeFillColor())),
                                lineColor.value_or(qColor(themeForegroundColor())), options);
    if (!bars) return nullptr;
    bars->setProperty(identifierProperty, identifier);
    bars->setName(identifier.toString());
    reloadData(bars);
    return bars;
}

QVariant DataPlot::identifierOf(const QCPAbstractPlottable* plot) {
    return plot ? plot->property(identifierProperty) : QVariant();
}

// The first match wins when several plots share an identifier. Two invalid variants compare equal,
// so an invalid identifier finds the first plot that has none.
QCPAbstractPlottable* DataPlot::plotWithIdentifier(const QCPAxisRect* graph, const QVariant& identifier) {
    if (!graph) return nullptr;
    for (QCPAbstractPlottable* plot : graph->plottables())
        if (identifierOf(plot) == identifier) return plot;
    return nullptr;
}

// Replaces the whole series: field 0 of each record is the key, field 1 the value. A negative
// record count is treated as zero and empties the plot.
void DataPlot::reloadData(QCPAbstractPlottable* plot) const {
    if (!plot) return;
    const QVariant identifier = identifierOf(plot);
    const int count = std::max(0, numberOfRecords(identifier));
    QVector<double> keys(count), values(count);
    for (int i = 0; i < count; ++i) {
        // An absent number is a gap in the series.
        keys[i] = number(identifier, 0, i).value_or(std::nan(""));
        values[i] = number(identifier, 1, i).value_or(std::nan(""));
    }
    // QCustomPlot bisects sorted data for the shown range: records out of
    // ascending x go over sorted (an absent x last), each keeping its record
    // index (PlotSeries.hpp).
    const auto before = [&](int a, int b) {
        // Comparing NaN with a plain less-than would give the sort an inconsistent order. Here a
        // number comes before NaN and two NaNs are equivalent.
        return !std::isnan(keys[a]) && (std::isnan(keys[b]) || keys[a] < keys[b]);
    };
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = std::is_sorted(order.begin(), order.end(), before);
    if (!ascending) {
        // Keys 3, NaN, 1 give the order 2, 0, 1 and the sorted keys 1, 3, NaN. Being stable, the
        // sort leaves records with equal x in their original sequence.
        std::stable_sort(order.begin(), order.end(), before);
        QVector<double> sortedKeys(count), sortedValues(count);
        for (int i = 0; i < count; ++i) {
            sortedKeys[i] = keys[order[size_t(i)]];
            sortedValues[i] = values[order[size_t(i)]];
        }
        keys = std::move(sortedKeys);
        values = std::move(sortedValues);
    }
    // The last argument tells QCustomPlot that the data is already sorted, so it does not sort
    // again and the positions keep matching the record order.
    if (auto* graph = qobject_cast<QCPGraph*>(plot)) graph->setData(keys, values, true);
    else if (auto* bars = qobject_cast<QCPBars*>(plot)) bars->setData(keys, values, true);
    // An empty order stands for records already in place. Otherwise the vector is moved away here,
    // so nothing below may use it.
    if (auto* series = dynamic_cast<RecordLabels*>(plot))
        series->setRecordOrder(ascending ? std::vector<int>{} : std::move(order));
    // Bars from their own bases: field 2 of each record, the common base when absent.
    if (auto* bars = dynamic_cast<BarPlot*>(plot); bars && bars->basesVary()) {
        std::vector<double> bases(size_t(count), bars->baseValue());
        // Bases, like the labels below, are indexed by record and not by sorted position.
        for (int i = 0; i < count; ++i) bases[size_t(i)] = number(identifier, 2, i).value_or(bars->baseValue());
        bars->setBases(std::move(bases));
    }
    // The data source's labels, kept only when it gives any.
    if (auto* labelled = dynamic_cast<RecordLabels*>(plot)) {
        std::vector<std::optional<DataLabel>> labels;
        for (int i = 0; i < count; ++i)
            if (auto label = dataLabel(identifier, i)) {
                // The list gets its full size at the first label found. With four records and a
                // label only on record 2, it has four slots and slots 0, 1 and 3 stay empty.
                if (labels.empty()) labels.resize(size_t(count));
                labels[size_t(i)] = std::move(label);
            }
        labelled->setDataLabels(std::move(labels));
    }
}

} // namespace DataPlot

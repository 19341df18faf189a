/*
 * Puts plain or rich text on a graph, at a data point when one can be worked out and otherwise in
 * the top-left corner of the plot area. Both calls create the item on the graph's parent plot,
 * which owns it from then on, and pin its position to the resolved anchor. A null graph adds
 * nothing.
 */
#include "DataPlot/DataPlot.hpp"

#include <qcustomplot.h>

#include "DataPlot/PlotAnnotation.hpp"
#include "DataPlot/RichTextItem.hpp"

namespace DataPlot {
namespace {

// Data location, else fractions of the visible ranges, else none.
std::optional<PlotPoint> anchor(const QCPAxisRect* graph, std::optional<std::array<float, 2>> location,
                                std::optional<std::array<double, 2>> relativeLocation) {
    if (location) return PlotPoint{double((*location)[0]), double((*location)[1])};
    // The fractions become data coordinates here, once; a later change of the axis ranges does not
    // work them out again.
    if (relativeLocation) return PlotAnnotation::dataPoint(PlotPoint{(*relativeLocation)[0], (*relativeLocation)[1]}, graph);
    return std::nullopt;
}

void pin(QCPAbstractItem* item, QCPItemPosition* position, QCPAxisRect* graph, const std::optional<PlotPoint>& at) {
    if (at) {
        pinToData(item, position, graph, at->x, at->y);
    } else {
        // Without a point the text stands in the plot area's top-left corner.
        item->setClipAxisRect(graph);
        // The rect goes first because the ratio is measured in it, the coordinates last because a
        // change of type rewrites them to keep the old pixel position.
        position->setAxisRect(graph);
        position->setType(QCPItemPosition::ptAxisRectRatio);
        position->setCoords(0, 0);
    }
}

} // namespace

void DataPlot::addTextAnnotation(const QString& text, QCPAxisRect* graph, const TextAnnotationOptions& o) {
    if (!graph) return;
    auto* item = plainTextItem(graph->parentPlot(), text, o.color.value_or(qColor(themeForegroundColor())), o.fontSize);
    const auto at = anchor(graph, o.location, o.relativeLocation);
    pin(item, item->position, graph, at);
    // Anchored text has its bottom-left corner on the point and stands above it; in the corner it
    // hangs from its top edge, or it would lie outside the plot area.
    item->setPositionAlignment(at ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignTop);
    item->setPadding(QMargins(2, 2, 2, 2));
    if (o.fontName) {
        QFont font = item->font();
        font.setFamily(*o.fontName);
        item->setFont(font);
    }
}

void DataPlot::addAttributedTextAnnotation(const QString& html, QCPAxisRect* graph,
                                           std::optional<std::array<float, 2>> location,
                                           std::optional<std::array<double, 2>> relativeLocation) {
    if (!graph) return;
    auto* item = new RichTextItem(graph->parentPlot());
    pin(item, item->position, graph, anchor(graph, location, relativeLocation));
    item->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    item->setPadding(QMargins(2, 2, 2, 2));
    item->setHtml(html);
}

} // namespace DataPlot

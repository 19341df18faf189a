/*
 * Draws scatter and bar series with a text label per record, and keeps record numbers apart from
 * drawing positions. The plot's data container is sorted by key, while labels, bases and the
 * joining line follow the caller's record order; `recordAt` and `positionOf` translate between the
 * two. Drawing walks the container by position, looks up the record, and passes its value, anchor
 * point and a direction to `drawLabel`. `setRecordOrder` therefore has to match the data currently
 * in the container.
 */
#include "DataPlot/PlotSeries.hpp"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>
#include <numbers>

namespace DataPlot {
namespace {

bool finite(double v) { return std::isfinite(v); }

// Where the label's box stands relative to its anchor: centred on the edge
// that faces the record.
QPointF boxOrigin(QSizeF size, QPointF direction) {
    // For a 40 by 10 box and the upward direction (0, -1) this gives (-20, -10): the box sits
    // above the anchor with its bottom edge centred on it.
    return {direction.x() > 0 ? 0 : direction.x() < 0 ? -size.width() : -size.width() / 2,
            direction.y() > 0 ? 0 : direction.y() < 0 ? -size.height() : -size.height() / 2};
}

} // namespace

void RecordLabels::showLabels(double offset, double rotation) {
    shown_ = true;
    offset_ = offset;
    rotation_ = rotation;
}

// A record's own label takes precedence over the one generated from the value. An own label with
// empty text still counts, so it suppresses the generated one, and `drawLabel` then draws nothing.
std::optional<DataLabel> RecordLabels::labelOf(int index, double value) const {
    if (index >= 0 && size_t(index) < labels_.size() && labels_[size_t(index)]) return labels_[size_t(index)];
    if (shown_) return DataLabel{QString::number(value, 'g', 6), false, std::nullopt, std::nullopt};
    return std::nullopt;
}

// Stores the order and builds its inverse: records {2, 0, 1} give positions {1, 2, 0}. A record
// missing from the list keeps -1, a number outside the list's size is skipped, and of duplicates
// the last position stands.
void RecordLabels::setRecordOrder(std::vector<int> recordAtPosition) {
    records_ = std::move(recordAtPosition);
    positions_.assign(records_.size(), -1);
    for (size_t position = 0; position < records_.size(); ++position) {
        const int record = records_[position];
        if (record >= 0 && size_t(record) < positions_.size()) positions_[size_t(record)] = int(position);
    }
}

int RecordLabels::recordAt(int position) const {
    if (position >= 0 && size_t(position) < records_.size()) return records_[size_t(position)];
    // Outside the stored order, and so also when none was set, position and record are taken as
    // the same number.
    return position;
}

int RecordLabels::positionOf(int record) const {
    if (record >= 0 && size_t(record) < positions_.size()) return positions_[size_t(record)];
    return record;
}

void RecordLabels::drawLabel(QCPPainter* painter, const QFont& baseFont, int index, double value, QPointF point,
                             QPointF direction) const {
    const std::optional<DataLabel> shown = labelOf(index, value);
    if (!shown || shown->text.isEmpty()) return;
    const DataLabel& label = *shown;
    QFont font = baseFont;
    if (label.fontSize && *label.fontSize > 0) font.setPixelSize(int(std::lround(*label.fontSize)));
    const QColor colour = label.color.value_or(color_);
    const QPointF anchor = point + direction * offset_;
    // The painter's transform is changed below and the same painter draws the following labels, so
    // its state is saved here and restored at the end.
    painter->save();
    painter->translate(anchor);
    // Moving to the anchor first makes it the pivot. The painter takes degrees and turns clockwise
    // for positive angles, so the negated radians turn counter-clockwise: pi/2 becomes -90 and the
    // text reads upward.
    painter->rotate(-rotation_ * 180 / std::numbers::pi);
    if (label.richText) {
        QTextDocument document;
        // The document's default margin would enlarge the measured size and push the text away
        // from the anchor.
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setHtml(label.text);
        const QSizeF size = document.size();
        painter->translate(boxOrigin(size, direction));
        QAbstractTextDocumentLayout::PaintContext context;
        // The palette colours text for which the HTML sets no colour of its own.
        context.palette.setColor(QPalette::Text, colour);
        document.documentLayout()->draw(painter, context);
    } else {
        painter->setFont(font);
        painter->setPen(colour);
        const QSizeF size = QFontMetricsF(font).size(0, label.text);
        painter->drawText(QRectF(boxOrigin(size, direction), size), Qt::AlignCenter, label.text);
    }
    painter->restore();
}

// The base class draws first, so labels lie on top of the line and symbols.
void ScatterPlot::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    if (!labelsAnyRecord() || !keyAxis() || !valueAxis()) return;
    // Above each point, whichever way the value axis runs on screen.
    const QPointF up = valueAxis()->orientation() == Qt::Vertical ? QPointF(0, -1) : QPointF(1, 0);
    const QCPRange shown = keyAxis()->range();
    int position = 0;
    // The position advances in the loop header, so a record skipped for a missing value or an x
    // out of view still counts and later labels keep their records.
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it, ++position) {
        if (!finite(it->key) || !finite(it->value) || !shown.contains(it->key)) continue;
        drawLabel(painter, mParentPlot->font(), recordAt(position), it->value, coordsToPixels(it->key, it->value), up);
    }
}

void ScatterPlot::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    if (inRecordOrder() || mLineStyle != lsLine) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    // The sorted data's line would join the records by x; they are joined
    // in record order instead (an absent x or y is a gap either way).
    QVector<QPointF> joined(mDataContainer->size(), QPointF(qQNaN(), qQNaN()));
    int position = 0;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it, ++position) {
        const int record = recordAt(position);
        if (record >= 0 && record < joined.size()) joined[record] = coordsToPixels(it->key, it->value);
    }
    QCPGraph::drawLinePlot(painter, joined);
}

void BarPlot::setBases(std::vector<double> bases) { bases_ = std::move(bases); }

// Bases are indexed by record, not by position. A list shorter than the data leaves the remaining
// records on the plot's common base value.
double BarPlot::baseOf(int index) const {
    if (bases_ && index >= 0 && size_t(index) < bases_->size()) return (*bases_)[size_t(index)];
    return mBaseValue;
}

// Takes a record number, whereas `barRectAt` takes a position. A record without a position arrives
// there as -1 and gets a null rectangle.
QRectF BarPlot::barRect(int index) const { return barRectAt(positionOf(index)); }

QRectF BarPlot::barRectAt(int position) const {
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    if (!key || !value || position < 0 || position >= mDataContainer->size()) return {};
    const QCPBarsData& bar = *(mDataContainer->constBegin() + position);
    const double base = baseOf(recordAt(position));
    if (!finite(bar.key) || !finite(bar.value) || !finite(base)) return {};
    double lower = 0;
    double upper = 0;
    // Yields the bar's two edges as pixel offsets from its key, hence the additions below.
    getPixelWidth(bar.key, lower, upper);
    const double keyPixel = key->coordToPixel(bar.key);
    const double basePixel = value->coordToPixel(base);
    const double tipPixel = value->coordToPixel(bar.value);
    // Pixel y grows downward and an axis may be reversed, so the corners can come in either order;
    // normalizing keeps width and height non-negative.
    if (key->orientation() == Qt::Horizontal)
        return QRectF(QPointF(keyPixel + lower, tipPixel), QPointF(keyPixel + upper, basePixel)).normalized();
    return QRectF(QPointF(basePixel, keyPixel + lower), QPointF(tipPixel, keyPixel + upper)).normalized();
}

void BarPlot::draw(QCPPainter* painter) {
    if (!keyAxis() || !valueAxis()) return;
    const int count = mDataContainer->size();
    // The base class knows one base value for all bars, so separate bases need the drawing loop
    // below. Setting a list, even an empty one, selects that loop.
    if (!bases_) {
        QCPBars::draw(painter);
    } else {
        applyDefaultAntialiasingHint(painter);
        painter->setPen(mPen);
        painter->setBrush(mBrush);
        for (int i = 0; i < count; ++i) {
            const QRectF rect = barRectAt(i);
            // isNull requires both width and height to be zero, so a bar whose value equals its
            // base is still drawn as a flat line.
            if (!rect.isNull()) painter->drawPolygon(rect);
        }
    }
    if (!labelsAnyRecord()) return;
    // Beyond each bar's tip, away from its base.
    const bool vertical = keyAxis()->orientation() == Qt::Horizontal;
    const QCPRange shown = keyAxis()->range();
    for (int i = 0; i < count; ++i) {
        const QCPBarsData& bar = *(mDataContainer->constBegin() + i);
        const int record = recordAt(i);
        const double base = baseOf(record);
        if (!finite(bar.key) || !finite(bar.value) || !shown.contains(bar.key)) continue;
        const double tipPixel = valueAxis()->coordToPixel(bar.value);
        const double basePixel = finite(base) ? valueAxis()->coordToPixel(base) : tipPixel;
        // Compares pixels rather than values, so reversed axes work too. On upright bars a tip at
        // pixel 100 with its base at 200 gives -1, a label above; a tip at 300 gives 1, a label
        // below. A tie, which a non-finite base also produces, puts the label above upright bars
        // and to the right of horizontal ones.
        const double away = tipPixel < basePixel ? -1 : tipPixel > basePixel ? 1 : vertical ? -1 : 1;
        const QPointF direction = vertical ? QPointF(0, away) : QPointF(away, 0);
        const QPointF tip = vertical ? QPointF(keyAxis()->coordToPixel(bar.key), tipPixel)
                                     : QPointF(tipPixel, keyAxis()->coordToPixel(bar.key));
        drawLabel(painter, mParentPlot->font(), record, bar.value, tip, direction);
    }
}

} // namespace DataPlot

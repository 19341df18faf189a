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
    return {direction.x() > 0 ? 0 : direction.x() < 0 ? -size.width() : -size.width() / 2,
            direction.y() > 0 ? 0 : direction.y() < 0 ? -size.height() : -size.height() / 2};
}

} // namespace

void RecordLabels::showLabels(double offset, double rotation) {
    shown_ = true;
    offset_ = offset;
    rotation_ = rotation;
}

std::optional<DataLabel> RecordLabels::labelOf(int index, double value) const {
    if (index >= 0 && size_t(index) < labels_.size() && labels_[size_t(index)]) return labels_[size_t(index)];
    if (shown_) return DataLabel{QString::number(value, 'g', 6), false, std::nullopt, std::nullopt};
    return std::nullopt;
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
    painter->save();
    painter->translate(anchor);
    painter->rotate(-rotation_ * 180 / std::numbers::pi);
    if (label.richText) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setHtml(label.text);
        const QSizeF size = document.size();
        painter->translate(boxOrigin(size, direction));
        QAbstractTextDocumentLayout::PaintContext context;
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

void ScatterPlot::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    if (!labelsAnyRecord() || !keyAxis() || !valueAxis()) return;
    // Above each point, whichever way the value axis runs on screen.
    const QPointF up = valueAxis()->orientation() == Qt::Vertical ? QPointF(0, -1) : QPointF(1, 0);
    const QCPRange shown = keyAxis()->range();
    int index = 0;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it, ++index) {
        if (!finite(it->key) || !finite(it->value) || !shown.contains(it->key)) continue;
        drawLabel(painter, mParentPlot->font(), index, it->value, coordsToPixels(it->key, it->value), up);
    }
}

void BarPlot::setBases(std::vector<double> bases) { bases_ = std::move(bases); }

double BarPlot::baseOf(int index) const {
    if (bases_ && index >= 0 && size_t(index) < bases_->size()) return (*bases_)[size_t(index)];
    return mBaseValue;
}

QRectF BarPlot::barRect(int index) const {
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    if (!key || !value || index < 0 || index >= mDataContainer->size()) return {};
    const QCPBarsData& bar = *(mDataContainer->constBegin() + index);
    const double base = baseOf(index);
    if (!finite(bar.key) || !finite(bar.value) || !finite(base)) return {};
    double lower = 0;
    double upper = 0;
    getPixelWidth(bar.key, lower, upper);
    const double keyPixel = key->coordToPixel(bar.key);
    const double basePixel = value->coordToPixel(base);
    const double tipPixel = value->coordToPixel(bar.value);
    if (key->orientation() == Qt::Horizontal)
        return QRectF(QPointF(keyPixel + lower, tipPixel), QPointF(keyPixel + upper, basePixel)).normalized();
    return QRectF(QPointF(basePixel, keyPixel + lower), QPointF(tipPixel, keyPixel + upper)).normalized();
}

void BarPlot::draw(QCPPainter* painter) {
    if (!keyAxis() || !valueAxis()) return;
    const int count = mDataContainer->size();
    if (!bases_) {
        QCPBars::draw(painter);
    } else {
        applyDefaultAntialiasingHint(painter);
        painter->setPen(mPen);
        painter->setBrush(mBrush);
        for (int i = 0; i < count; ++i) {
            const QRectF rect = barRect(i);
            if (!rect.isNull()) painter->drawPolygon(rect);
        }
    }
    if (!labelsAnyRecord()) return;
    // Beyond each bar's tip, away from its base.
    const bool vertical = keyAxis()->orientation() == Qt::Horizontal;
    const QCPRange shown = keyAxis()->range();
    for (int i = 0; i < count; ++i) {
        const QCPBarsData& bar = *(mDataContainer->constBegin() + i);
        const double base = baseOf(i);
        if (!finite(bar.key) || !finite(bar.value) || !shown.contains(bar.key)) continue;
        const double tipPixel = valueAxis()->coordToPixel(bar.value);
        const double basePixel = finite(base) ? valueAxis()->coordToPixel(base) : tipPixel;
        const double away = tipPixel < basePixel ? -1 : tipPixel > basePixel ? 1 : vertical ? -1 : 1;
        const QPointF direction = vertical ? QPointF(0, away) : QPointF(away, 0);
        const QPointF tip = vertical ? QPointF(keyAxis()->coordToPixel(bar.key), tipPixel)
                                     : QPointF(tipPixel, keyAxis()->coordToPixel(bar.key));
        drawLabel(painter, mParentPlot->font(), i, bar.value, tip, direction);
    }
}

} // namespace DataPlot

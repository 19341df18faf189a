/*
 * Draws HTML text as a plot item and places items at data points. One rectangle, computed from the
 * anchor, the document size and the padding, serves both drawing and hit testing, so the two
 * cannot drift apart. The helpers below set up the position and font of items.
 */
#include "DataPlot/RichTextItem.hpp"

#include <QAbstractTextDocumentLayout>

#include <cmath>

namespace DataPlot {

RichTextItem::RichTextItem(QCustomPlot* plot) : QCPAbstractItem(plot), position(createPosition(QLatin1String("position"))) {
    // The document's own margin would otherwise add to the padding and shift the text off its
    // anchor.
    document_.setDocumentMargin(0);
}

void RichTextItem::setHtml(const QString& html) {
    html_ = html;
    document_.setHtml(html);
}

// Left and top alignment need no shift. With the anchor at (100, 50), text of 40 by 10 and padding
// of 2 all round, the size is 44 by 14, and right-bottom alignment puts the top left corner at
// (56, 36).
QRectF RichTextItem::boundingRect() const {
    const QPointF anchor = position->pixelPosition();
    const QSizeF text = document_.size();
    const QSizeF size(text.width() + padding_.left() + padding_.right(), text.height() + padding_.top() + padding_.bottom());
    double x = anchor.x();
    double y = anchor.y();
    if (alignment_ & Qt::AlignRight) x -= size.width();
    else if (alignment_ & Qt::AlignHCenter) x -= size.width() / 2;
    if (alignment_ & Qt::AlignBottom) y -= size.height();
    else if (alignment_ & Qt::AlignVCenter) y -= size.height() / 2;
    return {QPointF(x, y), size};
}

double RichTextItem::selectTest(const QPointF& pos, bool onlySelectable, QVariant*) const {
    if (onlySelectable && !mSelectable) return -1;
    // A hit anywhere in the rectangle, padding included, counts as distance 0; -1 means a miss.
    return boundingRect().contains(pos) ? 0 : -1;
}

void RichTextItem::draw(QCPPainter* painter) {
    const QRectF rect = boundingRect();
    painter->save();
    painter->translate(rect.left() + padding_.left(), rect.top() + padding_.top());
    QAbstractTextDocumentLayout::PaintContext context;
    document_.documentLayout()->draw(painter, context);
    painter->restore();
}

void pinToData(QCPAbstractItem* item, QCPItemPosition* position, QCPAxisRect* graph, double x, double y) {
    item->setClipAxisRect(graph);
    position->setAxes(graph->axis(QCPAxis::atBottom), graph->axis(QCPAxis::atLeft));
    position->setType(QCPItemPosition::ptPlotCoords);
    // Coordinates come last: changing the type converts the existing ones to keep the pixel
    // position, which would alter values set earlier.
    position->setCoords(x, y);
}

QCPItemText* plainTextItem(QCustomPlot* plot, const QString& text, std::optional<QColor> colour,
                           std::optional<float> pixelSize) {
    // The plot owns the item from construction on.
    auto* item = new QCPItemText(plot);
    item->setText(text);
    item->setTextAlignment(Qt::AlignRight);
    if (colour) item->setColor(*colour);
    if (pixelSize && *pixelSize > 0) {
        QFont font = item->font();
        font.setPixelSize(int(std::lround(*pixelSize)));
        item->setFont(font);
    }
    return item;
}

} // namespace DataPlot

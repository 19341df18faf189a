/*
 * Rounds a widget by masking it on each resize and painting the outline around it in the 1 pixel
 * margin the layout leaves free.
 */
#include "app/ui/waveforms/RoundedContainer.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace Corvale {

RoundedContainer::RoundedContainer(QWidget* content, QWidget* parent) : QFrame(parent), content_(content) {
    setObjectName("RoundedContainer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content_);
}

void RoundedContainer::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    QPainterPath path;
    // The mask is in the content's coordinates, and the content is 2 pixels smaller each way: a
    // 200 by 100 frame gives 198 by 98.
    path.addRoundedRect(QRectF(0, 0, width() - 2, height() - 2), cornerRadius, cornerRadius);
    content_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RoundedContainer::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1 pixel pen exactly on the edge pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace Corvale

/*
 * Gives the pop-overs their frame and a layout to fill, then sizes and places them beside a point
 * of a host widget.
 */
#include "app/ui/trends/TrendPopOver.hpp"

#include <QVBoxLayout>

namespace Corvale {

TrendPopOver::TrendPopOver(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    layout_ = new QVBoxLayout(this);
}

void TrendPopOver::showAt(QWidget* host, double fractionX, double fractionY, bool leading) {
    adjustSize();
    const QPoint anchor = host->mapToGlobal(QPoint(int(fractionX * host->width()), int(fractionY * host->height())));
    const QSize size = sizeHint();
    // The gap is 8 pixels: with the anchor at 500 and a width of 200, the left edge is 508 when
    // leading, else 292.
    const int x = leading ? anchor.x() + 8 : anchor.x() - 8 - size.width();
    move(x, anchor.y() - size.height() / 2);
    show();
}

void TrendPopOver::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace Corvale

/*
 * Draws the icon in layers chosen by the option bits, the colour scheme and the pointer. Mouse
 * events reach hover() and rest(), which change only the stored scale, axis, angle and shadow
 * radius and ask for a repaint; paintEvent() then reads them through iconTransform() and
 * shadowColor(). Without a hover option no pointer event changes that state and the icon is drawn
 * untransformed.
 */
#include "app/ui/application/AppIconView.hpp"

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace Corvale {

AppIconView::AppIconView(double size, AppIconOptions options, QWidget* parent)
    : QWidget(parent), size_(size), options_(options) {
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(options_.hasHover());
    setFixedSize(sizeHint());
}

QSize AppIconView::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void AppIconView::setDarkScheme(bool dark) {
    dark_ = dark;
    update();
}

bool AppIconView::isDarkScheme() const {
    // Once set, either way, the scheme no longer follows the palette.
    if (dark_) return *dark_;
    return palette().color(QPalette::Window).lightness() < 128;
}

QColor AppIconView::shadowColor() const {
    if (!options_.contains(AppIconOptions::hoverShadow)) return Qt::transparent;
    if (!isDarkScheme()) return QColor::fromRgbF(0, 0, 0, 0.333f);
    // In dark mode the glow takes the shadow's place.
    if (options_.contains(AppIconOptions::darkGlow)) return Qt::transparent;
    return QColor::fromRgbF(0, 0, 0, 0.5f);
}

bool AppIconView::drawsGlow() const { return options_.contains(AppIconOptions::darkGlow) && isDarkScheme(); }

QTransform AppIconView::iconTransform() const {
    const double centre = size_ * 0.5;
    QTransform tilt;
    const double degrees = rotationAngle_ * 180.0 / std::numbers::pi;
    const QPointF axis = effectAxis();
    tilt.rotate(degrees * axis.x(), Qt::XAxis);
    tilt.rotate(degrees * axis.y(), Qt::YAxis);
    QTransform t;
    t.translate(centre, centre);
    // The left factor of a product applies first: the centre moves to the origin, the icon tilts,
    // grows, and moves back.
    t = tilt * QTransform::fromScale(scale_, scale_) * t;
    return QTransform::fromTranslate(-centre, -centre) * t;
}

void AppIconView::hover(QPointF location) {
    const double dx = location.x() - size_ * 0.5;
    const double dy = location.y() - size_ * 0.5;
    if (options_.contains(AppIconOptions::hoverScale)) scale_ = 1.05;
    // With a size of 100 and the pointer at (90, 50), d is 40, the angle 0.04 radians (about 2.3
    // degrees) and the axis (1, 0), so the icon turns about the y axis. At the exact centre the
    // old axis stays, but an angle of 0 leaves no tilt.
    if (options_.contains(AppIconOptions::hoverTilt)) {
        const double d = std::hypot(dx, dy);
        rotationAngle_ = d * 0.001;
        if (d > 0) rotationAxis_ = {dx / d, dy / d};
    }
    if (options_.contains(AppIconOptions::hoverShadow)) shadowRadius_ = 8;
    update();
}

void AppIconView::rest() {
    scale_ = 1.0;
    rotationAxis_ = {0, 0};
    rotationAngle_ = 0;
    shadowRadius_ = 0;
    update();
}

void AppIconView::mouseMoveEvent(QMouseEvent* event) {
    if (options_.hasHover()) hover(event->position());
    QWidget::mouseMoveEvent(event);
}

void AppIconView::leaveEvent(QEvent* event) {
    if (options_.hasHover()) rest();
    QWidget::leaveEvent(event);
}

QPixmap AppIconView::icon() const {
    const int side = int(std::ceil(size_));
    const QIcon windowIcon = QApplication::windowIcon();
    if (!windowIcon.isNull()) return windowIcon.pixmap(side, side);
    QPixmap placeholder(side, side);
    placeholder.fill(QColor(70, 110, 170));
    return placeholder;
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap image = icon();
    const QRectF frame(0, 0, size_, size_);
    if (drawsGlow()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
        painter.setOpacity(0.5);
        painter.drawPixmap(frame.translated(0, 21.312), image, image.rect());
        painter.restore();
    }
    if (!options_.hasHover()) {
        painter.drawPixmap(frame, image, image.rect());
        return;
    }
    painter.setTransform(iconTransform());
    const QColor shadow = shadowColor();
    // The shadow lies under the same transform, so it tilts and grows with the icon; a radius of 8
    // lowers it by 2.664.
    if (shadowRadius_ > 0 && shadow.alpha() > 0) painter.fillRect(frame.translated(0, shadowRadius_ * 0.333), shadow);
    painter.drawPixmap(frame, image, image.rect());
}

} // namespace Corvale

/*
 * Draws a row of stars and turns clicks into ratings, keeping no rating of its own: painting reads
 * the binding and a click writes it. Both split the widget into the same square cells from the
 * left edge, so the size formula must stay equal in paintEvent() and mousePressEvent().
 */
#include "viewkit/controls/RatingView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ViewKit {
namespace {

QPainterPath star(const QRectF& box) {
    QPainterPath path;
    const QPointF centre = box.center();
    const double outer = std::min(box.width(), box.height()) / 2 * 0.9;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at the top, alternate between the outer and inner
        // radius.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF p(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) path.moveTo(p); else path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

RatingView::RatingView(Binding<int64_t> rating, QWidget* parent) : QWidget(parent), rating_(std::move(rating)) {
    observation_ = rating_.observe([this] { update(); });
}

int32_t RatingView::indicatorValue() const {
    // Clamping comes before narrowing, so 4294967299 becomes 2147483647 and does not wrap round to
    // 3.
    return int32_t(std::clamp<int64_t>(rating_.get(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

void RatingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int filled = std::clamp<int32_t>(indicatorValue(), 0, maximumRating);
    const double size = std::min(double(height()), double(width()) / maximumRating);
    for (int i = 0; i < maximumRating; ++i) {
        const QPainterPath path = star(QRectF(i * size, (height() - size) / 2, size, size));
        if (i < filled)
            painter.fillPath(path, palette().color(QPalette::Text));
        else
            painter.strokePath(path, QPen(palette().color(QPalette::PlaceholderText), 1));
    }
}

void RatingView::mousePressEvent(QMouseEvent* e) {
    const double size = std::min(double(height()), double(width()) / maximumRating);
    // Guards the division below when the widget has no area.
    if (size <= 0) return;
    // With cells of 16, x = 40 gives int(2.5) + 1 = 3; a click right of the last star gives 5.
    const int level = std::clamp(int(e->position().x() / size) + 1, 0, maximumRating);
    rating_.set(level);
    update();
}

} // namespace ViewKit

/*
 * Draws a bound value as a bar that catches up with its changes. A notice from the binding runs
 * follow(), which brings shown_ to the clamped fraction, either at once or through an animation,
 * and paintEvent() draws from shown_ alone. A new change replaces the animation before it, so two
 * never write shown_ together.
 */
#include "viewkit/controls/ProgressBarView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ViewKit {
namespace {

QColor secondaryTrack(const QWidget* w) {
    QColor c = w->palette().color(QPalette::PlaceholderText);
    c.setAlphaF(0.3f * c.alphaF());
    return c;
}

} // namespace

ProgressBarView::ProgressBarView(Binding<double> value, QColor barColor, QWidget* parent)
    : ProgressBarView(std::move(value), barColor, QColor(), Animation::linear(), parent) {
    // Set in the body because the palette can be read only once the QWidget base exists.
    backgroundColor_ = secondaryTrack(this);
}

ProgressBarView::ProgressBarView(Binding<double> value, QColor barColor, QColor backgroundColor, bool animate,
                                 QWidget* parent)
    : ProgressBarView(std::move(value), barColor, backgroundColor,
                      animate ? std::optional(Animation::linear()) : std::nullopt, parent) {}

ProgressBarView::ProgressBarView(Binding<double> value, QColor barColor, QColor backgroundColor,
                                 std::optional<Animation> animation, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), barColor_(barColor), backgroundColor_(backgroundColor),
      animate_(animation.has_value()), animation_(animation) {
    // Taken before observing, so the first paint shows the current value instead of growing from
    // 0.
    shown_ = fraction();
    observation_ = value_.observe([this] { follow(); });
}

double ProgressBarView::fraction() const {
    const double v = value_.get();
    if (!(v > 0)) return 0; // also NaN
    return std::min(v, 1.0);
}

void ProgressBarView::follow() {
    const double target = fraction();
    if (running_) {
        // Stopping leaves shown_ where it was, so a run from 0.2 to 0.8 interrupted at 0.5
        // continues from 0.5 without a jump.
        running_->stop();
        running_->deleteLater();
        running_ = nullptr;
    }
    if (!animation_ || animation_->seconds <= 0 || target == shown_) {
        shown_ = target;
        update();
        return;
    }
    running_ = new QVariantAnimation(this);
    running_->setStartValue(shown_);
    running_->setEndValue(target);
    running_->setDuration(int(std::lround(animation_->seconds * 1000)));
    running_->setEasingCurve(QEasingCurve::Linear);
    connect(running_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
    running_->start();
}

void ProgressBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // A height of 10 gives a radius of 5; from 16 upwards it stays 8.
    const double radius = std::min(bounds.height() / 2, 8.0);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    // The clip rounds the outer corners only; the fill's right edge stays straight, at x = 50 for
    // a fraction of 0.25 and a width of 200.
    painter.setClipPath(clip);
    painter.fillRect(bounds, backgroundColor_);
    painter.fillRect(QRectF(0, 0, shown_ * bounds.width(), bounds.height()), barColor_);
}

} // namespace ViewKit

/*
 * Implements the filled dialog button and a few shared helpers for forms, fonts and palette
 * colours. The button's pressed and released signals start an animation that changes one scale
 * value, and each step repaints the face at that scale. Painting and hit testing both start from
 * faceRect(), the face's resting place, so the growth is purely visual and moves no layout.
 */
#include "viewkit/style/Styles.hpp"

#include <QApplication>
#include <QFormLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace ViewKit {

PrimaryButton::PrimaryButton(const QString& title, Style style, QWidget* parent)
    : QPushButton(title, parent), style_(std::move(style)) {
    // Room for the pressed face on every side.
    const auto room = [](int length) { return 2 * int(std::ceil(length * 0.05)); };
    // A face of 70 by 20 gets a widget of 78 by 22: 3.5 rounds up to 4 on each side, and 1 stays
    // 1. At full growth the face measures 77 by 22 and is not cut off.
    setFixedSize(style_.width + room(style_.width), style_.height + room(style_.height));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::pressed, this, [this] { animateTo(1.1); });
    connect(this, &QPushButton::released, this, [this] { animateTo(1.0); });
}

void PrimaryButton::setDisabledLook(bool disabled) {
    style_.disabled = disabled;
    update();
}

void PrimaryButton::animateTo(double target) {
    // One animation is created at the first press and reused. It is stopped before its values
    // change, so an earlier run cannot go on towards the old target.
    if (animation_) animation_->stop();
    else {
        animation_ = new QVariantAnimation(this);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            scale_ = v.toDouble();
            update();
        });
    }
    // Starts from the scale now shown, not from 1.0 or 1.1. A release at 1.06 shrinks from 1.06,
    // without a jump.
    animation_->setStartValue(scale_);
    animation_->setEndValue(target);
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->start();
}

QRect PrimaryButton::faceRect() const {
    return QRect((width() - style_.width) / 2, (height() - style_.height) / 2, style_.width, style_.height);
}

// Tests the resting face, so neither the spare room around it nor the edge gained while pressed
// takes a click.
bool PrimaryButton::hitButton(const QPoint& pos) const { return faceRect().contains(pos); }

void PrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    // Moving the centre to the origin, scaling and moving back makes the face grow evenly about
    // its centre; scaling alone would push it away from the top left corner.
    painter.translate(face.center());
    painter.scale(scale_, scale_);
    painter.translate(-face.center());
    QPainterPath path;
    path.addRoundedRect(face, style_.cornerRadius, style_.cornerRadius);
    painter.fillPath(path, style_.disabled ? QColor(Qt::gray) : style_.backgroundColor);
    QFont font = QApplication::font();
    font.setPixelSize(int(style_.fontSize));
    font.setWeight(style_.weight);
    painter.setFont(font);
    painter.setPen(style_.textColor);
    // A title too long for the face is cut at its rounded edge instead of running into the spare
    // room.
    painter.setClipPath(path);
    painter.drawText(face.adjusted(style_.textSidePadding, 0, -style_.textSidePadding, 0), Qt::AlignCenter, text());
}

// Just the background is set; size, font and text colour keep the defaults of Style, as in the
// cancel style.
PrimaryButton::Style okButtonStyle() {
    PrimaryButton::Style style;
    style.backgroundColor = QColor(40, 205, 65);
    return style;
}

PrimaryButton::Style cancelButtonStyle() {
    PrimaryButton::Style style;
    style.backgroundColor = QColor(Qt::gray);
    return style;
}

void groupedForm(QFormLayout* form) {
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setVerticalSpacing(8);
    form->setHorizontalSpacing(12);
}

// Read from the application's palette at each call; a caller that stores the colour keeps the old
// one after a palette change.
QColor windowBackground() { return QApplication::palette().color(QPalette::Window); }
QColor controlBackground() { return QApplication::palette().color(QPalette::Button); }

QPushButton* buttonLabel(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setMinimumWidth(56);
    return button;
}

QPushButton* cancelButtonLabel(QWidget* parent) { return buttonLabel("Cancel", parent); }

QFont footnoteFont(QFont base) {
    // A font sized in pixels reports a point size of -1 and is returned unchanged. A 10 point font
    // becomes 8.5.
    if (base.pointSizeF() > 0) base.setPointSizeF(base.pointSizeF() * 0.85);
    return base;
}

} // namespace ViewKit

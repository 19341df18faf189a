/*
 * Builds and paints the small symbol buttons. A style value supplies font, activity and optional
 * size, and the button it makes keeps them for life. Painting starts from a palette colour, shifts
 * its brightness while the button is pressed, then applies the opacity for window and enabled
 * state. Plus and minus are drawn as lines; other symbols come from the view kit as pixmaps and
 * are tinted.
 */
#include "remote-client/ui/IconButtonStyle.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "viewkit/Symbols.hpp"

namespace HaldenUI {

IconButton* IconButtonStyle::makeBody(const QString& symbol, QWidget* parent) const {
    // The lambda runs even when a font is set, because value_or evaluates its argument first; only
    // its result is then dropped.
    QFont resolved = font.value_or([] {
        QFont system = QGuiApplication::font();
        system.setPointSizeF(14.5);
        system.setWeight(QFont::Normal);
        return system;
    }());
    return new IconButton(symbol, isActive.value_or(false), resolved, size, parent);
}

IconButton::IconButton(QString symbol, bool isActive, QFont font, std::optional<QSize> size, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), isActive_(isActive), size_(size) {
    setFont(font);
    // Without a focus policy a click leaves the keyboard focus where it was, and Tab skips the
    // button.
    setFocusPolicy(Qt::NoFocus);
    if (size_)
        setFixedSize(*size_);
}

QString IconButton::symbolName() const { return isActive_ ? symbol_ + ".fill" : symbol_; }

QColor IconButton::foreground() const {
    // Both colours are read from the Active group, so an inactive window or disabled button dims
    // through opacity() alone, not twice.
    if (isActive_)
        return palette().color(QPalette::Active, QPalette::Highlight);
    // The secondary label colour: the text colour at half strength.
    QColor secondary = palette().color(QPalette::Active, QPalette::WindowText);
    secondary.setAlphaF(0.5f);
    return secondary;
}

double IconButton::brightness(bool pressed, bool isActive, bool darkScheme) {
    if (!pressed)
        return 0.0;
    if (darkScheme)
        return 0.5;
    return isActive ? -0.25 : -0.75;
}

bool IconButton::darkScheme() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

double IconButton::opacity() const {
    // A disabled button ("−" with nothing selected) is drawn at half opacity too.
    return (isActiveWindow() ? 1.0 : 0.5) * (isEnabled() ? 1.0 : 0.5);
}

// Adds one shift to red, green and blue and clamps each, leaving alpha alone. With -0.75, a
// component of 0.8 becomes 0.05 and one of 0.3 stops at 0.
QColor IconButton::drawnColor() const {
    QColor color = foreground();
    const double change = brightness(isDown(), isActive_, darkScheme());
    auto shift = [&](float component) { return std::clamp(component + float(change), 0.0f, 1.0f); };
    color.setRgbF(shift(color.redF()), shift(color.greenF()), shift(color.blueF()), color.alphaF());
    return color;
}

QSize IconButton::sizeHint() const {
    if (size_)
        return *size_;
    const int side = QFontMetrics(font()).height();
    return QSize(side, side);
}

// These three events change what opacity() and drawnColor() return, so each needs a repaint.
void IconButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QColor color = drawnColor();
    // The symbol is as large as a capital of the font, centred.
    const qreal side = QFontMetricsF(font()).capHeight() * 1.2;
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    if (symbol_ == "plus" || symbol_ == "minus") {
        painter.setPen(QPen(color, std::max<qreal>(1.0, side / 8), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        if (symbol_ == "plus")
            painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        return;
    }
    // Any other symbol: the view kit's icon, tinted.
    const QSize pixels = box.size().toSize().expandedTo(QSize(1, 1));
    QPixmap tinted = ViewKit::symbol(symbolName()).pixmap(pixels);
    // SourceIn keeps the icon's shape: the pixmap's alpha masks the fill, and its own colours are
    // replaced. Painting on the pixmap must end before it is drawn below.
    QPainter tint(&tinted);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), color);
    tint.end();
    painter.drawPixmap(box.topLeft(), tinted);
}

} // namespace HaldenUI

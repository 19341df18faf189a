/*
 * Makes and paints borderless symbol buttons, drawing "plus" and "minus" as lines and other names
 * as tinted pixmaps. makeBody settles the style's defaults and passes them to an IconButton. While
 * painting, foreground() gives the base colour, brightness() the pressed change and drawnColor()
 * their clamped sum, while opacity() is applied separately through the painter.
 */
#include "viewkit/buttons/IconButtonStyle.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "viewkit/style/Symbols.hpp"

namespace ViewKit {

QFont IconButtonStyle::defaultFont() {
    QFont system = QApplication::font();
    system.setPointSizeF(14.5);
    system.setWeight(QFont::Normal);
    return system;
}

IconButton* IconButtonStyle::makeBody(const QString& symbolName, QWidget* parent) const {
    return new IconButton(symbolName, isActive.value_or(false), font.value_or(defaultFont()), size, parent);
}

IconButton::IconButton(QString symbolName, bool isActive, QFont font, std::optional<QSize> size, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbolName)), isActive_(isActive), size_(size) {
    // The font is kept as the widget's own, and sizeHint and paintEvent read it back through
    // font() to scale the button and its symbol.
    setFont(font);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    if (size_) setFixedSize(*size_);
}

QString IconButton::symbolName() const { return isActive_ ? symbol_ + ".fill" : symbol_; }

QColor IconButton::foreground() const {
    // Reading the Active group keeps the base colour the same in a background or disabled button;
    // the dimming comes from opacity() alone.
    if (isActive_) return palette().color(QPalette::Active, QPalette::Highlight);
    QColor secondary = palette().color(QPalette::Active, QPalette::WindowText);
    secondary.setAlphaF(0.5f);
    return secondary;
}

double IconButton::brightness(bool pressed, bool isActive, bool darkScheme) {
    if (!pressed) return 0.0;
    if (darkScheme) return 0.5;
    return isActive ? -0.25 : -0.75;
}

double IconButton::brightness() const { return brightness(isDown(), isActive_, darkScheme()); }

bool IconButton::darkScheme() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

QColor IconButton::drawnColor() const {
    QColor color = foreground();
    const double change = brightness();
    // Clamping keeps channels valid for setRgbF: with +0.5, 0.2 becomes 0.7 and 0.8 stops at 1.
    // Alpha stays, so the secondary colour remains half transparent.
    const auto shift = [&](float component) { return std::clamp(component + float(change), 0.0f, 1.0f); };
    color.setRgbF(shift(color.redF()), shift(color.greenF()), shift(color.blueF()), color.alphaF());
    return color;
}

double IconButton::opacity() const {
    const QWidget* top = window();
    // The two factors multiply: a disabled button in a background window is drawn at 0.25.
    return (top && top->isActiveWindow() ? 1.0 : 0.5) * (isEnabled() ? 1.0 : 0.5);
}

QSize IconButton::sizeHint() const {
    if (size_) return *size_;
    const int side = QFontMetrics(font()).height();
    return {side, side};
}

bool IconButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void IconButton::changeEvent(QEvent* event) {
    // These three events change what opacity() or drawnColor() returns, so each needs a repaint.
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
    // The symbol is about as large as a capital of the font, centred.
    const qreal side = std::min<qreal>({QFontMetricsF(font()).capHeight() * 1.2, qreal(width()), qreal(height())});
    // Centres the square: a side of 12 in a 24 by 24 button spans 6 to 18 on both axes.
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    // Tests the plain name, not symbolName(), so an active plus or minus is also drawn as lines
    // and differs by colour only.
    if (symbol_ == "plus" || symbol_ == "minus") {
        // The stroke is an eighth of the side but at least 1: a side of 12 gives 1.5, a side of 6
        // gives 1.
        painter.setPen(QPen(color, std::max<qreal>(1.0, side / 8), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        if (symbol_ == "plus")
            painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        return;
    }
    painter.drawPixmap(box.topLeft(), tintedSymbol(symbolName(), box.size().toSize(), color));
}

} // namespace ViewKit

/*
 * Draws buttons whose whole face is one tinted symbol. makeButton fills the style's absent active
 * flag and font with defaults and passes them to an IconButton, which keeps its own copies, so a
 * later change to the style leaves existing buttons as they were. Each paint derives symbol,
 * colour and opacity afresh from the active flag, the pressed state, the palette and the window.
 */
#include "viewkit/IconButtonStyle.hpp"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "viewkit/Symbols.hpp"

namespace ViewKit {

namespace {

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

// Adds the amount to each channel and clamps to 0..1: at -0.75 a channel of 0.9 becomes 0.15 and
// one of 0.5 becomes 0. Alpha passes through unchanged.
QColor brightened(QColor color, double amount) {
    const auto shift = [amount](double component) { return std::clamp(component + amount, 0.0, 1.0); };
    return QColor::fromRgbF(float(shift(color.redF())), float(shift(color.greenF())), float(shift(color.blueF())),
                            color.alphaF());
}

} // namespace

QFont IconButtonStyle::defaultFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(14.5);
    font.setWeight(QFont::Normal);
    return font;
}

IconButtonStyle::IconButton* IconButtonStyle::makeButton(const QString& symbolName, QWidget* parent) const {
    return new IconButton(symbolName, isActive.value_or(false), font.value_or(defaultFont()), size, parent);
}

IconButtonStyle::IconButton::IconButton(const QString& symbolName, bool isActive, QFont font, std::optional<QSize> size,
                                        QWidget* parent)
    : QAbstractButton(parent), symbolName_(symbolName), isActive_(isActive), font_(std::move(font)), size_(size) {
    setFont(font_);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    if (size_) setFixedSize(*size_);
}

QString IconButtonStyle::IconButton::shownSymbol() const { return isActive_ ? symbolName_ + ".fill" : symbolName_; }

double IconButtonStyle::IconButton::brightness() const {
    if (!isDown()) return 0;
    if (isDark(palette())) return 0.5;
    return isActive_ ? -0.25 : -0.75;
}

QColor IconButtonStyle::IconButton::labelColor() const {
    const QColor base = isActive_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
    return brightened(base, brightness());
}

double IconButtonStyle::IconButton::opacity() const {
    const QWidget* top = window();
    return top && top->isActiveWindow() ? 1.0 : 0.5;
}

QSize IconButtonStyle::IconButton::sizeHint() const {
    if (size_) return *size_;
    const int side = QFontMetrics(font_).height();
    return {side, side};
}

void IconButtonStyle::IconButton::paintEvent(QPaintEvent*) {
    const int side = std::min({width(), height(), QFontMetrics(font_).height()});
    QPixmap glyph = symbol(shownSymbol()).pixmap(side, side);
    // If the ".fill" name yields a null pixmap, the plain symbol is drawn, and colour alone marks
    // the active state.
    if (glyph.isNull()) glyph = symbol(symbolName_).pixmap(side, side);
    {
        QPainter tint(&glyph);
        // SourceIn keeps the glyph's alpha and replaces its colour, so only the symbol's shape is
        // tinted. The block ends this painter before the pixmap is drawn below.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), labelColor());
    }
    QPainter painter(this);
    painter.setOpacity(opacity());
    // Centring works in widget coordinates: a 40-pixel pixmap at device pixel ratio 2 counts as
    // 20.
    const QSize drawn = glyph.deviceIndependentSize().toSize();
    painter.drawPixmap(QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), glyph);
}

bool IconButtonStyle::IconButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void IconButtonStyle::IconButton::changeEvent(QEvent* event) {
    // opacity() and labelColor() read the window's activation and the palette, so either change
    // needs a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange) update();
    QAbstractButton::changeEvent(event);
}

} // namespace ViewKit

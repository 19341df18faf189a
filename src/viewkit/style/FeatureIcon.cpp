/*
 * Paints a rounded badge with a shadow and puts a symbol, a text or an image on it. The variant
 * given at construction decides both the background and the content drawn in paintEvent(). The
 * measurements derive from the one size value, so the badge keeps its proportions at any size.
 */
#include "viewkit/style/FeatureIcon.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "viewkit/style/Symbols.hpp"

namespace ViewKit {

FeatureIcon::FeatureIcon(IconContent content, std::optional<QColor> color, double size, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), color_(color), size_(size) {
    // Rounded up so that a fractional size still fits: 20.5 gives a widget of 21, and painting
    // centres the square with a quarter unit on each side.
    const int side = int(std::ceil(size_));
    setFixedSize(side, side);
}

FeatureIcon* FeatureIcon::symbol(const QString& name, std::optional<QColor> color, double size, QWidget* parent) {
    return new FeatureIcon(Symbol{name}, color, size, parent);
}

// Looked up on each call, so a badge without a colour of its own follows a later palette change.
QColor FeatureIcon::badgeColor() const { return color_.value_or(palette().color(QPalette::Highlight)); }

// The constructor fixed the size, so the current size is also the preferred one.
QSize FeatureIcon::sizeHint() const { return size(); }

void FeatureIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    // The badge sits a shadow's offset above the bottom, so the shadow shows.
    const double offset = shadowRadius();
    // At size 20 the offset is 0.5: the badge spans 0.5 to 19.5 across and 0 to 19 down, still a
    // square. Its shadow ends at 19.5, inside the widget.
    const QRectF badge = square.adjusted(offset, 0, -offset, -2 * offset);
    QPainterPath shape;
    shape.addRoundedRect(badge, cornerRadius(), cornerRadius());

    // The shadow: black at a quarter opacity, moved down by its radius.
    painter.fillPath(shape.translated(0, offset), QColor(0, 0, 0, 64));

    const bool isImage = std::holds_alternative<QImage>(content_);
    if (isImage) {
        QColor material = palette().color(QPalette::Window);
        material.setAlphaF(0.8f);
        painter.fillPath(shape, material);
    } else {
        // The standard gradient of a colour: a lighter top fading to the colour.
        const QColor base = badgeColor();
        QLinearGradient gradient(badge.topLeft(), badge.bottomLeft());
        gradient.setColorAt(0, base.lighter(125));
        gradient.setColorAt(1, base);
        painter.fillPath(shape, gradient);
    }

    // Set after the shadow and background are filled, because the shadow lies partly outside this
    // shape and would be cut off.
    painter.setClipPath(shape);
    if (const auto* symbolContent = std::get_if<Symbol>(&content_)) {
        const QRectF inner = badge.adjusted(symbolPadding(), symbolPadding(), -symbolPadding(), -symbolPadding());
        const QPixmap glyph = tintedSymbol(symbolContent->name, inner.size().toSize(), Qt::white);
        // The target is measured in logical units while the source rectangle below is in the
        // pixmap's own pixels, so a high-density glyph is drawn whole at the right size. At size
        // 20 the inner area is 14 by 14.
        const QSizeF drawn = QSizeF(glyph.deviceIndependentSize()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), glyph,
                           QRectF(glyph.rect()));
    } else if (const auto* text = std::get_if<Text>(&content_)) {
        QFont font = this->font();
        font.setPointSizeF(textPointSize());
        painter.setFont(font);
        painter.setPen(text->textColor.value_or(palette().color(QPalette::WindowText)));
        painter.drawText(badge, Qt::AlignCenter, text->text);
    } else if (const auto* image = std::get_if<QImage>(&content_); image && !image->isNull()) {
        // Scaled to fill, the overflow trimmed by the clip.
        const QSizeF drawn = QSizeF(image->size()).scaled(badge.size(), Qt::KeepAspectRatioByExpanding);
        // A 40 by 20 image on a 19 by 19 badge is drawn 38 by 19, losing 9.5 on the left and
        // right. A null image does not get here and leaves the plain material.
        painter.drawImage(QRectF(badge.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *image);
    }
}

} // namespace ViewKit

/*
 * Turns a symbol name into an icon. The name is translated through a table and looked up in the
 * desktop's icon theme; when the theme lacks it, a glyph is drawn by hand from the untranslated
 * name. Tinting works on the outcome of that lookup, so themed and painted icons are recoloured in
 * the same way.
 */
#include "viewkit/style/Symbols.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace ViewKit {
namespace {

// Symbol names and their freedesktop counterparts.
const std::map<QString, QString> themeNames = {
    {"magnifyingglass", "edit-find"},      {"xmark.circle.fill", "edit-clear"},
    {"gear", "preferences-system"},        {"doc", "text-x-generic"},
    {"folder", "folder"},                  {"trash", "user-trash"},
    {"plus", "list-add"},                  {"minus", "list-remove"},
    {"pencil", "document-edit"},
    {"arrow.clockwise", "view-refresh"},   {"info.circle", "dialog-information"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"plus.square", "list-add"},           {"minus.square", "list-remove"},
    {"arrow.forward.circle", "go-next"},   {"arrow.up.right", "external-link"},
};

// Draws on a 32 by 32 canvas with y growing downwards. Prefix tests let one branch serve variants,
// so "folder" and "folder.fill" share an outline; a name that fits no branch gets a rounded square
// instead of a null icon.
QIcon painted(const QString& name) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, and tintedSymbol() needs clear pixels around the glyph
    // to find its shape.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(60, 60, 60), 3);
    p.setPen(pen);
    if (name == "magnifyingglass") {
        p.drawEllipse(QRectF(4, 4, 17, 17));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
    } else if (name == "xmark.circle.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    } else if (name.startsWith("folder")) {
        QPainterPath folder;
        folder.moveTo(4, 9);
        folder.lineTo(12, 9);
        folder.lineTo(15, 12);
        folder.lineTo(28, 12);
        folder.lineTo(28, 26);
        folder.lineTo(4, 26);
        folder.closeSubpath();
        if (name.endsWith(".fill")) p.setBrush(QColor(60, 60, 60));
        p.drawPath(folder);
    } else if (name.startsWith("plus.square") || name.startsWith("minus.square")) {
        if (name.endsWith(".fill")) p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 5, 5);
        // The bars turn white on a filled square, where the dark pen would vanish.
        if (name.endsWith(".fill")) p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        if (name.startsWith("plus")) p.drawLine(QPointF(16, 10), QPointF(16, 22));
    } else if (name == "arrow.forward.circle") {
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.drawLine(QPointF(9, 16), QPointF(22, 16));
        p.drawLine(QPointF(17, 11), QPointF(22, 16));
        p.drawLine(QPointF(17, 21), QPointF(22, 16));
    } else if (name == "arrow.up.right") {
        p.drawLine(QPointF(8, 24), QPointF(24, 8));
        p.drawLine(QPointF(12, 8), QPointF(24, 8));
        p.drawLine(QPointF(24, 8), QPointF(24, 20));
    } else if (name.startsWith("gift")) {
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(6, 14, 20, 14));
        p.drawRect(QRectF(4, 9, 24, 5));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(16, 9), QPointF(16, 28));
    } else {
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 4, 4);
    }
    return QIcon(pixmap);
}

} // namespace

QPixmap tintedSymbol(const QString& name, QSize size, const QColor& color) {
    // An empty size is raised to one pixel a side, so (0, 12) asks for (1, 12).
    QPixmap pixmap = symbol(name).pixmap(size.expandedTo(QSize(1, 1)));
    QPainter tint(&pixmap);
    // SourceIn keeps the alpha already in the pixmap and takes the new colour, so smooth edges
    // stay smooth and empty areas stay empty.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    return pixmap;
}

QIcon symbol(const QString& name) {
    const auto found = themeNames.find(name);
    // A name outside the table goes to the theme unchanged, which is how freedesktop names work
    // here.
    const QString themeName = found != themeNames.end() ? found->second : name;
    if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    // The branches of painted() compare symbol names, so it gets `name`, not `themeName`.
    return painted(name);
}

} // namespace ViewKit

#pragma once
// Symbols by the names the views use ("magnifyingglass", "xmark.circle.fill"
// and freedesktop icon names): the icon theme's icon where the desktop has
// one, else a small painted stand-in, so a view never shows an empty place.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ViewKit {

QIcon symbol(const QString& name);
// The symbol at `size`, every drawn pixel in `color` (a glyph tinted as text is).
QPixmap tintedSymbol(const QString& name, QSize size, const QColor& color);

} // namespace ViewKit

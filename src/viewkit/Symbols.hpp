#pragma once
// Symbols by the names the views use ("magnifyingglass", "xmark.circle.fill"
// and freedesktop icon names): the icon theme's icon where the desktop has
// one, else a small painted stand-in, so a view never shows an empty place.

#include <QIcon>
#include <QString>

namespace ViewKit {

QIcon symbol(const QString& name);

} // namespace ViewKit

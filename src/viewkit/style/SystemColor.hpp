#pragma once
// The platform's standard named colours, as the page icons of the sidebars
// (the settings window, the instrument editor) are drawn in them.

#include <QColor>

namespace ViewKit {

enum class SystemColor { gray, orange, blue, green, yellow, red, pink };

QColor systemColor(SystemColor color);

} // namespace ViewKit

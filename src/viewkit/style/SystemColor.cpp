/*
 * Maps the named colours to fixed RGB values, independent of the widget palette.
 */
#include "viewkit/style/SystemColor.hpp"

namespace ViewKit {

QColor systemColor(SystemColor color) {
    switch (color) {
    case SystemColor::gray:
        return QColor(142, 142, 147);
    case SystemColor::orange:
        return QColor(255, 149, 0);
    case SystemColor::blue:
        return QColor(0, 122, 255);
    case SystemColor::green:
        return QColor(52, 199, 89);
    case SystemColor::yellow:
        return QColor(255, 204, 0);
    case SystemColor::red:
        return QColor(255, 59, 48);
    case SystemColor::pink:
        return QColor(255, 45, 85);
    }
    // Reached only by a value outside the enumeration; a default QColor is invalid, which callers
    // can test with isValid().
    return {};
}

} // namespace ViewKit

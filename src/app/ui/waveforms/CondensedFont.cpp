#include "app/ui/waveforms/CondensedFont.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>

#include <optional>

namespace Corvale {

namespace {

const QString condensedFamily = "DejaVu Sans Condensed";

// The condensed face that stands for a weight; none for the weights in between.
std::optional<QString> condensedStyle(QFont::Weight weight) {
    switch (weight) {
    case QFont::ExtraLight:
    case QFont::Normal:
    case QFont::Medium: return QString("Condensed");
    case QFont::DemiBold:
    case QFont::Bold:
    case QFont::Black: return QString("Condensed Bold");
    default: return std::nullopt;
    }
}

} // namespace

QFont condensedFont(qreal pointSize, QFont::Weight weight) {
    if (const auto style = condensedStyle(weight);
        style && QFontDatabase::styles(condensedFamily).contains(*style)) {
        QFont font = QFontDatabase::font(condensedFamily, *style, int(std::max<qreal>(1, pointSize)));
        font.setPointSizeF(pointSize);
        if (QFontInfo(font).family() == condensedFamily) return font;
    }
    // The system's fixed-pitch font, whose digits are all of one width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace Corvale

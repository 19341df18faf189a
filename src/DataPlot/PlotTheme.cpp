/*
 * Maps a theme to its colours and paints them onto a plot. Every colour role branches on the same
 * light-or-dark test, so a new theme must be placed there first. Catalogue colours pass through
 * one conversion to QColor before they reach a pen or background.
 */
#include "DataPlot/PlotTheme.hpp"

#include <qcustomplot.h>

namespace DataPlot {

using Colours::Color;
using Colours::ColorCase;

std::string_view description(PlotTheme theme) {
    switch (theme) {
    case PlotTheme::black: return "Black Theme";
    case PlotTheme::white: return "White Theme";
    case PlotTheme::print: return "Print Theme";
    case PlotTheme::none: return "None";
    }
    return "None";
}

// Anything not listed here counts as dark, so `none` still yields the dark palette when a caller
// asks for a colour.
bool isLight(PlotTheme theme) { return theme == PlotTheme::white || theme == PlotTheme::print; }

Color foregroundColor(PlotTheme t) { return Color(isLight(t) ? ColorCase::macOsBlack : ColorCase::macOsWhite); }
Color symbolLineColor(PlotTheme t) { return Color(isLight(t) ? ColorCase::macOsDarkGray : ColorCase::macOsGray); }
Color highContrastGrayColor(PlotTheme t) { return Color(isLight(t) ? ColorCase::macOsDarkGray : ColorCase::macOsLightGray); }
Color gridLineColor(PlotTheme t) { return Color(isLight(t) ? ColorCase::macOsLightGray : ColorCase::macOsDarkGray); }

QColor qColor(const Colours::Color& color) {
    const auto p = color.platformColor();
    // Finiteness is tested before clamping because a NaN would pass through the clamp; 1.2 becomes
    // 1, but infinity becomes 0.
    const auto unit = [](double v) { return float(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); };
    return QColor::fromRgbF(unit(p.red), unit(p.green), unit(p.blue), unit(p.alpha));
}

// Sets pens and backgrounds without replotting, so the caller has to trigger the redraw.
void applyTheme(PlotTheme theme, QCustomPlot& plot) {
    if (theme == PlotTheme::none) return;
    const QColor background = isLight(theme) ? Qt::white : Qt::black;
    const QColor foreground = foregroundQColor(theme);
    plot.setBackground(background);
    for (QCPAxisRect* rect : plot.axisRects()) {
        rect->setBackground(background);
        for (QCPAxis* axis : rect->axes()) {
            axis->setBasePen(QPen(foreground));
            axis->setTickPen(QPen(foreground));
            axis->setSubTickPen(QPen(foreground));
            axis->setTickLabelColor(foreground);
            axis->setLabelColor(foreground);
            // Width 0 is a cosmetic pen, one pixel wide at any scale.
            axis->grid()->setPen(QPen(gridLineQColor(theme), 0, Qt::SolidLine));
            axis->grid()->setSubGridPen(QPen(gridLineQColor(theme), 0, Qt::DotLine));
        }
    }
}

} // namespace DataPlot

#pragma once
// The colour scheme of a graph, stored by the settings as its raw value
// (`projectPlotTheme`, default black). Each theme fixes four colour roles, as
// catalogue colours and as QColor; `black` and `none` are dark, `white` and
// `print` light.

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "DataPlot/PlotThemeCase.hpp"
#include "colours/Color.hpp"

class QCustomPlot;

namespace DataPlot {

std::string_view description(PlotTheme theme);
bool isLight(PlotTheme theme);

Colours::Color foregroundColor(PlotTheme theme);
Colours::Color symbolLineColor(PlotTheme theme);
Colours::Color highContrastGrayColor(PlotTheme theme);
Colours::Color gridLineColor(PlotTheme theme);

// A catalogue colour as QColor (sRGB components; custom colours taken as given).
QColor qColor(const Colours::Color& color);
inline QColor foregroundQColor(PlotTheme t) { return qColor(foregroundColor(t)); }
inline QColor symbolLineQColor(PlotTheme t) { return qColor(symbolLineColor(t)); }
inline QColor highContrastGrayQColor(PlotTheme t) { return qColor(highContrastGrayColor(t)); }
inline QColor gridLineQColor(PlotTheme t) { return qColor(gridLineColor(t)); }

// The plot's own look for the theme ("Plain Black": black background, white
// axes; "Plain White": white background, black axes); `none` leaves the plot as it is.
void applyTheme(PlotTheme theme, QCustomPlot& plot);

} // namespace DataPlot

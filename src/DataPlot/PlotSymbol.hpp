#pragma once
// The shape of a point marker (raw values 0-8) and the styled marker a plot
// draws with it: 8 by 8 pixels, filled, outlined in the given or the theme's
// symbol line colour (a hexagon always in the theme's).

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>

#include "DataPlot/PlotTheme.hpp"
#include "Support/core/values/Enumeration.hpp"

class QCPScatterStyle;

namespace DataPlot {

enum class PlotSymbol { circle, diamond, cross, rectangle, triangle, square, star, pentagon, hexagon };

// The marker of the shape with the plot's defaults.
QCPScatterStyle plotSymbol(PlotSymbol symbol);
// A styled marker: `fill`, outline `lineColor` or the theme's symbol line colour.
QCPScatterStyle plotSymbol(PlotSymbol symbol, QColor fill, std::optional<QColor> lineColor, PlotTheme theme);
QCPScatterStyle plotSymbol(PlotSymbol symbol, const Colours::Color& color, std::optional<Colours::Color> lineColor,
                           PlotTheme theme);
// An upward triangle through (0.866 w, 0), (1.732 w, h), (0, h).
QCPScatterStyle customTriangle(QColor lineColor, QColor fill);

} // namespace DataPlot

template <>
struct Support::EnumTable<DataPlot::PlotSymbol> {
    static constexpr std::array<Support::EnumEntry<DataPlot::PlotSymbol, int64_t>, 9> entries{{
        {DataPlot::PlotSymbol::circle, 0, "circle"},       {DataPlot::PlotSymbol::diamond, 1, "diamond"},
        {DataPlot::PlotSymbol::cross, 2, "cross"},         {DataPlot::PlotSymbol::rectangle, 3, "rectangle"},
        {DataPlot::PlotSymbol::triangle, 4, "triangle"},   {DataPlot::PlotSymbol::square, 5, "square"},
        {DataPlot::PlotSymbol::star, 6, "star"},           {DataPlot::PlotSymbol::pentagon, 7, "pentagon"},
        {DataPlot::PlotSymbol::hexagon, 8, "hexagon"},
    }};
};

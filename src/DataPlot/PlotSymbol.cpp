/*
 * Builds QCustomPlot marker styles from a plot symbol. Both styled overloads start from the same
 * private shape lookup and then overwrite brush, pen and size, so the lookup decides geometry
 * only. The catalogue-colour overload merely converts its colours and forwards to the QColor one.
 */
#include "DataPlot/PlotSymbol.hpp"

#include <qcustomplot.h>

#include <cmath>

namespace DataPlot {
namespace {

constexpr double symbolSize = 8;

// In the marker's path units, where the marker's size is 6.
QPainterPath regularPolygon(int corners) {
    QPainterPath path;
    // Corners run clockwise on screen from the top, since pixel y grows downwards: for 5 corners
    // the first is (0, -3), the second about (2.85, -0.93).
    for (int i = 0; i < corners; ++i) {
        const double angle = -M_PI / 2 + 2 * M_PI * i / corners;
        const QPointF p(3 * std::cos(angle), 3 * std::sin(angle));
        if (i == 0) path.moveTo(p); else path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QCPScatterStyle shape(PlotSymbol symbol) {
    switch (symbol) {
    case PlotSymbol::circle: return QCPScatterStyle(QCPScatterStyle::ssCircle);
    case PlotSymbol::diamond: return QCPScatterStyle(QCPScatterStyle::ssDiamond);
    case PlotSymbol::cross: return QCPScatterStyle(QCPScatterStyle::ssCross);
    case PlotSymbol::rectangle:
    case PlotSymbol::square: return QCPScatterStyle(QCPScatterStyle::ssSquare);
    case PlotSymbol::triangle: return QCPScatterStyle(QCPScatterStyle::ssTriangle);
    case PlotSymbol::star: return QCPScatterStyle(QCPScatterStyle::ssStar);
    // Custom paths bring a black pen, whereas the built-in shapes leave the pen undefined and take
    // the graph's.
    case PlotSymbol::pentagon: return QCPScatterStyle(regularPolygon(5), QPen(Qt::black), Qt::NoBrush, 6);
    case PlotSymbol::hexagon: return QCPScatterStyle(regularPolygon(6), QPen(Qt::black), Qt::NoBrush, 6);
    }
    return QCPScatterStyle(QCPScatterStyle::ssCircle);
}

} // namespace

QCPScatterStyle plotSymbol(PlotSymbol symbol) { return shape(symbol); }

QCPScatterStyle plotSymbol(PlotSymbol symbol, QColor fill, std::optional<QColor> lineColor, PlotTheme theme) {
    QColor outline = lineColor.value_or(symbolLineQColor(theme));
    // Hexagons drop a given line colour.
    if (symbol == PlotSymbol::hexagon) outline = symbolLineQColor(theme);
    QCPScatterStyle style = shape(symbol);
    style.setBrush(fill);
    style.setPen(QPen(outline));
    // Custom paths scale by size / 6, so a polygon's radius of 3 becomes 4 pixels.
    style.setSize(symbolSize);
    return style;
}

QCPScatterStyle plotSymbol(PlotSymbol symbol, const Colours::Color& color, std::optional<Colours::Color> lineColor,
                           PlotTheme theme) {
    std::optional<QColor> line;
    if (lineColor) line = qColor(*lineColor);
    return plotSymbol(symbol, qColor(color), line, theme);
}

QCPScatterStyle customTriangle(QColor lineColor, QColor fill) {
    // The default size is 6, giving corners (5.196, 0), (10.392, 6) and (0, 6); passing the same
    // size below keeps the path unscaled.
    const double w = QCPScatterStyle().size();
    const double h = w;
    const double s = 0.86602540378;
    QPainterPath path;
    path.moveTo(s * w, 0);
    path.lineTo(2 * s * w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    QCPScatterStyle style(path, QPen(lineColor), QBrush(fill), w);
    return style;
}

} // namespace DataPlot

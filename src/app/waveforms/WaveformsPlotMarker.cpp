/*
 * Builds markers and hands out their records as the plot asks for them. The factories start from a
 * default marker and set just the fields their kind uses. The type then decides which fields
 * number() reads, so numberOfRecords() and number() have to be changed together when a type is
 * added.
 */
#include "app/waveforms/WaveformsPlotMarker.hpp"

#include <utility>

namespace Corvale {

WaveformsPlotMarker WaveformsPlotMarker::symbol(double x, double y, std::optional<std::string> label,
                                                std::optional<Colours::Color> color) {
    // The type stays at its default, symbol, in both overloads.
    WaveformsPlotMarker m;
    m.x = x;
    m.y = y;
    m.label = std::move(label);
    m.color = color;
    return m;
}

WaveformsPlotMarker WaveformsPlotMarker::symbol(double x, double y, SubscriptedLabel label,
                                                std::optional<Colours::Color> color) {
    WaveformsPlotMarker m;
    m.x = x;
    m.y = y;
    m.attributedLabel = std::move(label);
    m.color = color;
    return m;
}

WaveformsPlotMarker WaveformsPlotMarker::horizontalLine(double y, std::array<double, 2> xRange,
                                                        std::optional<Colours::Color> color, float lineWidth) {
    WaveformsPlotMarker m;
    m.type = Type::horizontalLine;
    // Not read back for a horizontal line, whose two x values come from xRange, though equality
    // still compares it.
    m.x = 1.0;
    m.y = y;
    m.xRange = xRange;
    m.color = color;
    m.lineWidth = lineWidth;
    return m;
}

int WaveformsPlotMarker::numberOfRecords() const {
    switch (type) {
    case Type::symbol:
    case Type::label: return 1;
    case Type::verticalLine:
    case Type::horizontalLine: return 2;
    case Type::box: return 0;
    }
    // Reached only when type holds a value outside the enumeration.
    return 0;
}

std::optional<double> WaveformsPlotMarker::number(int field, int index) const {
    if (field != 0 && field != 1) return std::nullopt;
    switch (type) {
    case Type::symbol:
    // The index plays no part here: a point gives the same value for record 0 and for any other.
    case Type::label: return field == 0 ? x : y;
    case Type::verticalLine:
        if (field == 0) return x;
        return index == 0 ? yRange[0] : yRange[1];
    case Type::horizontalLine:
        if (field == 1) return y;
        return index == 0 ? xRange[0] : xRange[1];
    case Type::box: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace Corvale

#pragma once
// A mark on one graph of the event-waveform plot, drawn as a small series of
// its own: a symbol (with an optional label) at a point, a label alone, a
// vertical or a horizontal line, or a box. The plot asks it for its records
// as it asks the graph's data line.

#include <array>
#include <optional>
#include <string>

#include "app/waveforms/SubscriptedLabel.hpp"
#include "colours/Color.hpp"

namespace Corvale {

struct WaveformsPlotMarker {
    enum class Type { symbol, label, verticalLine, horizontalLine, box };

    Type type = Type::symbol;
    double x = 0;
    double y = 0;
    std::array<double, 2> xRange{0, 0};
    std::array<double, 2> yRange{0, 0};
    std::optional<std::string> label;
    std::optional<SubscriptedLabel> attributedLabel;
    std::optional<float> fontSize;
    std::optional<Colours::Color> color;
    bool rotate = false;
    float lineWidth = 1;

    static WaveformsPlotMarker symbol(double x, double y, std::optional<std::string> label,
                                      std::optional<Colours::Color> color);
    static WaveformsPlotMarker symbol(double x, double y, SubscriptedLabel label, std::optional<Colours::Color> color);
    static WaveformsPlotMarker horizontalLine(double y, std::array<double, 2> xRange,
                                              std::optional<Colours::Color> color, float lineWidth = 1);

    // Symbols and labels one record, lines two, boxes none.
    int numberOfRecords() const;
    // Field 0 is x, field 1 y; a line's record 0 is its start and any other
    // its end. Nothing for other fields and for a box.
    std::optional<double> number(int field, int index) const;

    friend bool operator==(const WaveformsPlotMarker& a, const WaveformsPlotMarker& b) {
        return a.type == b.type && a.x == b.x && a.y == b.y && a.xRange == b.xRange && a.yRange == b.yRange &&
               a.label == b.label && a.attributedLabel == b.attributedLabel && a.fontSize == b.fontSize &&
               a.color == b.color && a.rotate == b.rotate && a.lineWidth == b.lineWidth;
    }
};

} // namespace Corvale

#pragma once
// A text placed on one graph of the event-waveform plot, as the plot model
// builds it and the plot draws it: plain text at a point given as fractions
// of the graph's visible ranges (normal coordinates) or in data units, in
// one colour and point size, anchored by one edge.

#include <array>
#include <string>

#include "colours/Color.hpp"

namespace Corvale {

struct WaveformsPlotAnnotation {
    enum class Alignment { top, center, bottom, left, right };
    enum class Coordinates { data, normal };

    std::array<double, 2> location{0, 0};
    Coordinates coordinates = Coordinates::normal;
    Colours::Color color{Colours::ColorCase::macOsWhite};
    std::string label;
    Alignment alignment = Alignment::bottom;
    float fontSize = 11;

    friend bool operator==(const WaveformsPlotAnnotation& a, const WaveformsPlotAnnotation& b) {
        return a.location == b.location && a.coordinates == b.coordinates && a.color == b.color &&
               a.label == b.label && a.alignment == b.alignment && a.fontSize == b.fontSize;
    }
};

} // namespace Corvale

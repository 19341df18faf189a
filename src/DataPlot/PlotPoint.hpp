#pragma once
// A position in data coordinates, as plots, annotations and markers take it.
// Keyed form {"x", "y"}; text form "(1.0, 2.5)" with the shortest digits that
// read back to the same numbers.

#include <array>
#include <optional>
#include <span>
#include <string>

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace DataPlot {

// The shortest text that reads back to `value`, with ".0" on integral values
// ("1.0", "0.15", "1e-05", "1e+16", "nan", "inf").
std::string shortestText(double value);

struct PlotPoint {
    double x = 0;
    double y = 0;

    // x from element 0, y from element 1; nothing for fewer than two elements.
    static std::optional<PlotPoint> fromArray(std::span<const double> values);
    std::array<double, 2> array() const { return {x, y}; }
    PlotPoint swapped() const { return {y, x}; }
    PlotPoint replacingX(double newX) const { return {newX, y}; }
    PlotPoint offsetX(double by) const { return {x + by, y}; }
    float floatY() const { return float(y); }
    std::string description() const;

    void encode(Support::Encoder& encoder) const;
    static PlotPoint decode(const Support::Decoder& decoder);
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

} // namespace DataPlot

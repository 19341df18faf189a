#pragma once
// A closed interval of one axis, (x0, x1); x0 may exceed x1. Keyed form
// {"x0", "x1"}, the form the housekeeping channel settings store; text form
// "(0.15, 0.85)". Plots use it for visible ranges, margins, tick steps and
// automatic ranges.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace DataPlot {

struct PlotRange {
    double x0 = 0;
    double x1 = 0;

    PlotRange() = default;
    PlotRange(double start, double end) : x0(start), x1(end) {}
    static PlotRange fromFloats(float start, float end) { return {double(start), double(end)}; }
    // (x0, x1) with margins, as expanded(upper, lower).
    PlotRange(double start, double end, double upper, double lower);
    static PlotRange zero() { return {}; }
    static PlotRange centered(double center, double halfWidth) { return {center - halfWidth, center + halfWidth}; }
    // x0, x1 from elements 0 and 1; (0, 0) for fewer than two elements.
    static PlotRange fromArray(std::span<const double> values);
    static PlotRange fromArray(std::span<const float> values);
    // "[0.15, 0.85]" or "0.15,0.85"; anything else is (0, 0).
    static PlotRange fromString(std::string_view text);

    std::array<double, 2> array() const { return {x0, x1}; }
    std::array<float, 2> floatArray() const { return {float(x0), float(x1)}; }
    std::tuple<float, float, float> floatValues() const { return {float(x0), float(x1), float(x1 - x0)}; }
    double length() const { return x1 - x0; }
    bool isEmpty() const { return x0 == x1; }
    bool isFinite() const;
    PlotRange sorted() const;
    bool contains(double value) const { return x0 <= value && value <= x1; }
    bool contains(float value) const { return contains(double(value)); }
    PlotRange unionWith(const PlotRange& other) const;
    PlotRange padded(double by) const { return {x0 - by, x1 + by}; }
    template <typename F>
    PlotRange map(F&& f) const {
        return {double(f(x0)), double(f(x1))};
    }
    PlotRange ln() const;
    PlotRange log10() const;

    // Margins: a twentieth of the width times `upper` beyond x1 and times
    // `lower` before x0; a range of one value v becomes (0.9 v, 1.4 v).
    PlotRange expanded(double upper, double lower) const;
    PlotRange expanded() const { return expanded(1, 1); }

    // The tick step for `fraction` of the width: 1, 2 or 5 times a power of
    // ten. Nothing for a zero, negative or non-finite span (automatic ticks).
    std::optional<double> majorIntervalLength(double fraction) const;
    // The factor that expresses the ends with an SI prefix; `prefix` receives it.
    double siScale(std::string& prefix) const;

    // `count` values from x0 to x1 inclusive, evenly in value or in its
    // logarithm; a count of 1 gives [x0], 0 gives nothing.
    std::vector<double> linearValues(int64_t count) const;
    std::vector<double> logarithmicValues(int64_t count) const;

    // A range that shows every value.
    static PlotRange automatic(std::span<const double> values, bool logarithmic);

    // Index 0 gives x0, 1 gives x1 (times `scale`); any other index is refused.
    double operator[](int index) const;
    double value(int index, double scale) const;

    std::string description() const;

    void encode(Support::Encoder& encoder) const;
    static PlotRange decode(const Support::Decoder& decoder);
    friend bool operator==(const PlotRange&, const PlotRange&) = default;
};

inline PlotRange operator*(double factor, const PlotRange& r) { return {factor * r.x0, factor * r.x1}; }
inline PlotRange operator*(float factor, const PlotRange& r) { return double(factor) * r; }
inline PlotRange operator+(double offset, const PlotRange& r) { return {offset + r.x0, offset + r.x1}; }
inline PlotRange operator+(float offset, const PlotRange& r) { return double(offset) + r; }

} // namespace DataPlot

#pragma once
// Colour tables of 256 colours for colour-coded plots: `PlotCT` names the 19
// a user can choose (family and number), `PlotColorTable` is one loaded table
// that maps values to colours on a linear or logarithmic scale and draws its
// colour bar. The named plot colours (a 16-colour cycle, the nine-colour list,
// system colours by name) sit beside them.

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"
#include "colours/Color.hpp"

namespace DataPlot {

enum class PlotCT {
    idl0, idl1, idl2, idl10, idl11, idl12, idl13,
    gmt7, gmt8, gmt10, gmt12, gmt13, gmt14, gmt21,
    brewer17, brewer21, brewer30, esdb11, ktb16,
};

std::string_view description(PlotCT ct); // "GMT: Hot"
std::string_view family(PlotCT ct);      // "IDL", "gmt", "brewer", "esdb", "ktb"
int number(PlotCT ct);
std::optional<PlotCT> plotCTNamed(std::string_view name);
// The first case of that family and number; idl12 when none.
PlotCT plotCT(std::string_view family, int number);
inline constexpr std::string_view colourTableDidChange = "PlotCT.colourTableDidChange";

class PlotColorTable {
public:
    // The table of a family and number; an unknown pair loads IDL table 13 (logged).
    PlotColorTable(std::string_view family, int64_t number);
    explicit PlotColorTable(PlotCT ct);
    PlotColorTable() = default;

    // Replaces the table by these [red, green, blue] triples (0-255).
    void load(std::span<const std::array<double, 3>> rgbs);
    void loadDefaultTable();

    int count() const { return int(rgbs_.size()); }
    const std::vector<std::array<double, 3>>& rgbs() const { return rgbs_; }
    std::optional<QColor> color(int64_t index) const;

    // One colour per value on a linear scale over range[0]...range[1];
    // equal bounds give every value entry 100 (logged).
    std::vector<std::optional<QColor>> plotColors(std::span<const double> values, std::span<const double> range) const;
    std::vector<std::optional<QColor>> plotColors(std::span<const float> values, std::span<const float> range) const;
    // The same on a logarithmic scale; range holds the decimal logarithms of
    // the bounds. Non-finite and non-positive values take the first colour;
    // equal bounds map like the linear scale.
    std::vector<std::optional<QColor>> logPlotColors(std::span<const double> values, std::span<const double> range) const;

    // The colour bar: n by 1 (horizontal) or 1 by n (vertical) pixels, the
    // last colour at the left or top.
    QImage colorBarBitmap(bool horizontal) const;
    // The bar scaled to a length (the colour count when asked) and thickness.
    QImage colorBarImage(bool horizontal, int length, bool useColorCount, int thickness) const;

private:
    int indexFor(double t, double lo, double hi) const;
    std::vector<std::array<double, 3>> rgbs_;
};

QImage image(PlotCT ct);
QImage image(PlotCT ct, bool horizontal, int length, int thickness);

// The cycling palette of 16 colours: index modulo 16, negative indexes wrapping (-3 gives 13).
Colours::Color plotColor(int64_t index);
// The nine-colour list; plotColorNumber(1...9) picks one, other numbers nothing.
std::array<Colours::Color, 9> plotColors();
std::optional<Colours::Color> plotColorNumber(int64_t number);
// "red", "green", ... "black": the matching system colour; nothing for other texts.
std::optional<QColor> systemColor(std::string_view name);

} // namespace DataPlot

template <>
struct Support::EnumTable<DataPlot::PlotCT> {
    using P = DataPlot::PlotCT;
    static constexpr std::array<Support::EnumEntry<P, int64_t>, 19> entries{{
        {P::idl0, 0, "idl0"},         {P::idl1, 1, "idl1"},         {P::idl2, 2, "idl2"},
        {P::idl10, 3, "idl10"},       {P::idl11, 4, "idl11"},       {P::idl12, 5, "idl12"},
        {P::idl13, 6, "idl13"},       {P::gmt7, 7, "gmt7"},         {P::gmt8, 8, "gmt8"},
        {P::gmt10, 9, "gmt10"},       {P::gmt12, 10, "gmt12"},      {P::gmt13, 11, "gmt13"},
        {P::gmt14, 12, "gmt14"},      {P::gmt21, 13, "gmt21"},      {P::brewer17, 14, "brewer17"},
        {P::brewer21, 15, "brewer21"}, {P::brewer30, 16, "brewer30"}, {P::esdb11, 17, "esdb11"},
        {P::ktb16, 18, "ktb16"},
    }};
};

/*
 * Decides how a quantity colours its symbols and which colour bar explains them. A code is served
 * by a caller's handler, by a logarithmic or linear scale computed from the values, or by a
 * default bar. On the computed scales the same range feeds both the symbol colours and the bar, so
 * they agree. Default colour tables are shared, changeable state behind locks; titles and
 * descriptions are a fixed table.
 */
#include "DataPlot/SymbolColorCode.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "Support/core/concurrency/Synchronized.hpp"

namespace DataPlot {
namespace {

using S = SymbolColorCode;

struct Info {
    std::string_view description;
    std::string_view title;
};

// Lookups use `at`, which throws for a code without an entry, so a new code needs one here.
const std::map<S, Info>& infos() {
    static const std::map<S, Info> table = {
        {S::none, {"None", ""}},
        {S::impactCharge, {"Impact Charge", "Impact Charge (fC)"}},
        {S::wfIntegral, {"Waveform Integral", ""}},
        {S::riseTime, {"Rise Time", "Rise time (\u00b5s)"}},
        {S::impactSpeed, {"Impact Speed", "Impact Speed (km/s)"}},
        {S::grainSize, {"Grain Radius", "Grain Size"}},
        {S::bulkSize, {"Bulk Radius", ""}},
        {S::efficiency, {"Collection Efficiency", "Collection Effeciency (%)"}},
        {S::compositionType, {"Composition Type", ""}},
        {S::calibrationQuality, {"Quality", ""}},
        {S::stretchParameter, {"Stretch Parameter", "Stretch Parameter (ns)"}},
        {S::shiftParameter, {"Shift Parameter", ""}},
        {S::eventTime, {"Event Time", "Event Time"}},
        {S::grainMass, {"Grain Mass", "Grain Mass (kg)"}},
        {S::bulkMass, {"Bulk Mass", ""}},
        {S::impactEnergy, {"Impact Energy", "Impact Energy"}},
        {S::impactEnergyDensity, {"Impact Energy Density", "Impact Energy"}},
        {S::dustCharge, {"Dust Charge", "Dust Charge"}},
        {S::sigma, {"Sigma", ""}},
    };
    return table;
}

// The ten settable default tables, each behind its own lock.
Support::Synchronized<PlotCT>* settable(S code) {
    // These live from the first call to the end of the program, so the returned pointers stay
    // valid. A change lasts for the process and is seen by later calls that name no table.
    static Support::Synchronized<PlotCT> impactCharge(PlotCT::gmt21), impactSpeed(PlotCT::gmt12),
        grainSize(PlotCT::brewer30), efficiency(PlotCT::gmt21), stretchParameter(PlotCT::idl12),
        eventTime(PlotCT::gmt21), grainMass(PlotCT::brewer30), impactEnergy(PlotCT::brewer30),
        impactEnergyDensity(PlotCT::brewer30), dustCharge(PlotCT::brewer30);
    switch (code) {
    case S::impactCharge: return &impactCharge;
    case S::impactSpeed: return &impactSpeed;
    case S::grainSize: return &grainSize;
    case S::efficiency: return &efficiency;
    case S::stretchParameter: return &stretchParameter;
    case S::eventTime: return &eventTime;
    case S::grainMass: return &grainMass;
    case S::impactEnergy: return &impactEnergy;
    case S::impactEnergyDensity: return &impactEnergyDensity;
    case S::dustCharge: return &dustCharge;
    // Null marks a code without a settable default: reading then falls back to idl12 and writing
    // reports false.
    default: return nullptr;
    }
}

ColorBarDefinition defaultBar() { return ColorBarDefinition{}; }

// This list and the linear one must stay disjoint. A code in neither, such as `bulkSize`, gets the
// default bar even though it counts as a quantity.
bool isLogarithmic(S code) {
    return code == S::impactCharge || code == S::impactSpeed || code == S::grainSize || code == S::grainMass ||
           code == S::impactEnergy || code == S::impactEnergyDensity;
}

bool isLinear(S code) {
    return code == S::riseTime || code == S::efficiency || code == S::stretchParameter || code == S::eventTime ||
           code == S::dustCharge;
}

} // namespace

std::string_view description(SymbolColorCode code) { return infos().at(code).description; }
std::string_view colorBarTitle(SymbolColorCode code) { return infos().at(code).title; }
bool isQuantity(SymbolColorCode code) { return code != S::none && code != S::compositionType && code != S::sigma; }

PlotCT defaultColorTable(SymbolColorCode code) {
    auto* table = settable(code);
    return table ? table->read() : PlotCT::idl12;
}

bool setDefaultColorTable(SymbolColorCode code, PlotCT value) {
    auto* table = settable(code);
    if (!table) return false;
    table->write(value);
    return true;
}

std::optional<ColorBarDefinition> colorBar(SymbolColorCode code, std::span<const double> values,
                                           std::optional<PlotCT> colorTable, const ColorBarHandler& compositionType,
                                           const ColorBarHandler& sigma) {
    // An explicit table wins over the stored default, but applies only to the computed scales:
    // handlers receive just the values, and the default bar ignores it.
    const PlotCT table = colorTable.value_or(defaultColorTable(code));
    // An empty handler means no bar at all, unlike the default bar returned for codes without a
    // scale.
    if (code == S::compositionType) return compositionType ? compositionType(values) : std::nullopt;
    if (code == S::sigma) return sigma ? sigma(values) : std::nullopt;
    if (!isLogarithmic(code) && !isLinear(code)) return defaultBar();
    // A NaN is a value without a number: it gets a colour like every value
    // but takes no part in the bar's range.
    std::vector<double> numbers;
    numbers.reserve(values.size());
    std::copy_if(values.begin(), values.end(), std::back_inserter(numbers), [](double v) { return !std::isnan(v); });

    ColorBarDefinition bar;
    bar.colorTable = table;
    bar.title = QString::fromUtf8(colorBarTitle(code).data(), qsizetype(colorBarTitle(code).size()));
    bar.items = std::nullopt;
    const PlotColorTable colours(table);
    if (isLogarithmic(code)) {
        // Zero and negative values have no logarithm, so they cannot set the lower end; for impact
        // charge, values up to 0.1 are passed over too. Charges of 0.05, 0.3 and 42 give a lowest
        // of 0.3.
        const double threshold = code == S::impactCharge ? 0.1 : 0;
        std::optional<double> lowest;
        for (double v : numbers)
            if (v > threshold && (!lowest || v < *lowest)) lowest = v;
        const double lower = lowest.value_or(1.0);
        const double upper = numbers.empty() ? 10.0 : *std::max_element(numbers.begin(), numbers.end());
        // Both ends are exponents, so (0, 1) means a bar from 1 to 10. It stays when the lower end
        // is not below the upper, as with a single distinct value or none above the threshold.
        // With no numbers at all, the fallbacks 1 and 10 lead to the same bar.
        PlotRange decades(0, 1);
        if (lower < upper) {
            // Here the ends widen to whole decades, which suits tiny values: 3e-15 to 2e-12 gives
            // exponents -15 and -11. The other branch would round such an upper end up to 10.
            if (code == S::grainMass || code == S::impactEnergyDensity) {
                decades = {std::floor(std::log10(lower)), std::ceil(std::log10(upper))};
            } else {
                // The lower end rounds down to a tenth and the upper up to a multiple of ten: 0.37
                // to 42 becomes 0.3 to 50. A lower end of 0.04 rounds to 0 and takes exponent -2,
                // so the bar starts at 0.01.
                const double roundedLower = std::floor(lower * 10) / 10;
                // A lower end under 0.1 rounds to 0, whose logarithm has no value:
                // its decade is taken instead.
                decades = {roundedLower > 0 ? std::log10(roundedLower) : std::floor(std::log10(lower)),
                           std::log10(std::ceil(upper / 10) * 10)};
            }
        }
        const std::array<double, 2> range = {decades.x0, decades.x1};
        // Colours come from all values, NaN included, so they are not computed from the filtered
        // list. The range passed is in exponents, while the bar below needs it raised back to
        // plain values.
        bar.colors = colours.logPlotColors(values, range);
        bar.type = ColorBarDefinition::AxisType::log;
        bar.range = {std::pow(10.0, decades.x0), std::pow(10.0, decades.x1)};
        bar.formatter = ColorBarDefinition::FormatterType::none;
        return bar;
    }
    PlotRange range(0, 1);
    // The minimum and maximum are dereferenced, which needs at least one number; without any, the
    // range stays 0 to 1.
    if (!numbers.empty()) {
        const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
        range = {*low, *high};
    }
    const std::array<double, 2> bounds = {range.x0, range.x1};
    bar.colors = colours.plotColors(values, bounds);
    // Scaling to percent must follow the colouring, whose bounds have to be in the unit of the
    // values: efficiencies from 0.12 to 0.5 are coloured on that range, then labelled 12 to 50.
    if (code == S::efficiency) range = 100.0 * range;
    bar.type = ColorBarDefinition::AxisType::linear;
    bar.range = range;
    bar.formatter = ColorBarDefinition::FormatterType::empty;
    return bar;
}

} // namespace DataPlot

#pragma once
// The event quantity by which a plot colours its symbols, and the colour bar
// that goes with it: for the values of that quantity (one per symbol) the
// colours, the table, a linear or logarithmic scale, the range and the title.
// Persisted by its raw value. Ten codes have a default table that can be
// changed while the program runs (process-wide, not stored).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "DataPlot/ColorBarDefinition.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace DataPlot {

enum class SymbolColorCode {
    none, impactCharge, wfIntegral, riseTime, impactSpeed, grainSize, bulkSize, efficiency, compositionType,
    calibrationQuality, stretchParameter, shiftParameter, eventTime, grainMass, bulkMass, impactEnergy,
    impactEnergyDensity, dustCharge, sigma,
};

std::string_view description(SymbolColorCode code);
std::string_view colorBarTitle(SymbolColorCode code);
bool isQuantity(SymbolColorCode code);
// The code's current default table (idl12 for codes without a settable one).
PlotCT defaultColorTable(SymbolColorCode code);
// Changes the default table of one of the ten codes that have one; false for the others.
bool setDefaultColorTable(SymbolColorCode code, PlotCT table);

using ColorBarHandler = std::function<std::optional<ColorBarDefinition>(std::span<const double> values)>;

// The colour bar for these values, one colour per value; nothing for
// compositionType and sigma without their handler. NaN values take the
// table's first colour and no part in the range.
std::optional<ColorBarDefinition> colorBar(SymbolColorCode code, std::span<const double> values,
                                           std::optional<PlotCT> colorTable = std::nullopt,
                                           const ColorBarHandler& compositionType = {},
                                           const ColorBarHandler& sigma = {});

} // namespace DataPlot

template <>
struct Support::EnumTable<DataPlot::SymbolColorCode> {
    using S = DataPlot::SymbolColorCode;
    static constexpr std::array<Support::EnumEntry<S, int64_t>, 19> entries{{
        {S::none, 0, "none"},
        {S::impactCharge, 1, "impactCharge"},
        {S::wfIntegral, 2, "wfIntegral"},
        {S::riseTime, 3, "riseTime"},
        {S::impactSpeed, 4, "impactSpeed"},
        {S::grainSize, 5, "grainSize"},
        {S::bulkSize, 16, "bulkSize"},
        {S::efficiency, 19, "efficiency"},
        {S::compositionType, 6, "compositionType"},
        {S::calibrationQuality, 7, "calibrationQuality"},
        {S::stretchParameter, 8, "stretchParameter"},
        {S::shiftParameter, 9, "shiftParameter"},
        {S::eventTime, 10, "eventTime"},
        {S::grainMass, 11, "grainMass"},
        {S::bulkMass, 17, "bulkMass"},
        {S::impactEnergy, 12, "impactEnergy"},
        {S::impactEnergyDensity, 14, "impactEnergyDensity"},
        {S::dustCharge, 15, "dustCharge"},
        {S::sigma, 18, "sigma"},
    }};
};

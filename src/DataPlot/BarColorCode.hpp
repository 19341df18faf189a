#pragma once
// The event quantity by which a bar plot colours and bins its bars: its
// colour bar for a value range, a rounded range for a list of values, and
// cumulative normalised histograms of groups of values on a linear or
// logarithmic axis. Stored as {"<case>": {}}. Eight codes have a default
// table that can be changed while the program runs (process-wide, not stored).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "DataPlot/ColorBarDefinition.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace DataPlot {

class BarColorCode {
public:
    enum Case {
        none, impactCharge, wfIntegral, riseTime, impactSpeed, grainSize, grainMass, efficiency, compositionType,
        stretchParameter, shiftParameter, eventTime, dustCharge,
    };
    static constexpr int caseCount = 13;

    constexpr BarColorCode(Case value = none) : case_(value) {}
    constexpr Case value() const { return case_; }
    static std::array<BarColorCode, caseCount> allCases();

    std::string_view description() const;
    std::string_view caseName() const;
    bool isQuantity() const { return case_ != none && case_ != compositionType; }
    bool isNone() const { return case_ == none; }
    bool isLogarithmic() const;

    PlotCT defaultColorTable() const;
    // Changes the default table of one of the eight codes that have one; false for the others.
    bool setDefaultColorTable(PlotCT table) const;

    // The bar for a value range (no colours); nothing for compositionType.
    std::optional<ColorBarDefinition> colorBar(const PlotRange& range,
                                               std::optional<PlotCT> colorTable = std::nullopt) const;
    // A range around the positive finite values, rounded outwards; nothing
    // without two distinct such values (and for none and compositionType).
    std::optional<PlotRange> range(std::span<const double> values) const;
    // Per group (values at the group's positions) the running sum of the
    // fractions per bin, times the group's scale.
    std::vector<std::vector<double>> cumulativeHistograms(std::span<const double> scales,
                                                          const std::vector<std::vector<int64_t>>& groups,
                                                          std::span<const double> values,
                                                          std::span<const double> range, int64_t numberOfBins) const;

    void encode(Support::Encoder& encoder) const;
    static BarColorCode decode(const Support::Decoder& decoder);
    friend constexpr bool operator==(BarColorCode a, BarColorCode b) { return a.case_ == b.case_; }

private:
    Case case_;
};

} // namespace DataPlot

/*
 * Turns the quantity chosen for a bar plot into a colour bar, an axis range and cumulative
 * histograms. A constant table indexed by the enum value supplies names, titles and label
 * formatters, and the name doubles as the storage key. isLogarithmic() decides the scale in
 * colorBar(), range() and cumulativeHistograms(), which keeps the three consistent. Default colour
 * tables are shared by the whole process behind locks and are looked up through settable().
 */
#include "DataPlot/BarColorCode.hpp"

#include <cmath>

#include "NumericalMethods/linear/Histogram.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace DataPlot {
namespace {

struct Info {
    std::string_view name;
    std::string_view description;
    std::string_view title;
    ColorBarDefinition::FormatterType formatter;
};

using F = ColorBarDefinition::FormatterType;
// Rows are read as infos[case_], so they must stay in the enum's order, and a new case needs both
// a row and a higher caseCount. Renaming the first column makes data stored under the old name
// fail to decode.
constexpr Info infos[BarColorCode::caseCount] = {
    {"none", "None", "", F::none},
    {"impactCharge", "Impact Charge", "Impact Charge (fC)", F::none},
    {"wfIntegral", "Waveform Integral", "", F::none},
    {"riseTime", "Rise Time", "Rise time (\u00b5s)", F::none},
    {"impactSpeed", "Impact Speed", "Impact Speed (km/s)", F::none},
    {"grainSize", "Grain Radius", "Grain Size", F::none},
    {"grainMass", "Grain Mass", "Grain Mass (kg)", F::none},
    {"efficiency", "Collection Efficiency", "Collection Efficiency (%)", F::none},
    {"compositionType", "Composition Type", "", F::none},
    {"stretchParameter", "Stretch Parameter", "Stretch Parameter (ns)", F::empty},
    {"shiftParameter", "Shift Parameter", "", F::none},
    {"eventTime", "Event Time", "Event Time", F::empty},
    {"dustCharge", "Dust Charge", "Dust Charge", F::empty},
};

// The eight settable default tables, each behind its own lock.
Support::Synchronized<PlotCT>* settable(BarColorCode::Case code) {
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid. The index order matters only within the switch below.
    static Support::Synchronized<PlotCT> tables[8] = {
        Support::Synchronized<PlotCT>(PlotCT::idl12), Support::Synchronized<PlotCT>(PlotCT::idl12),
        Support::Synchronized<PlotCT>(PlotCT::idl12), Support::Synchronized<PlotCT>(PlotCT::idl12),
        Support::Synchronized<PlotCT>(PlotCT::idl12), Support::Synchronized<PlotCT>(PlotCT::idl12),
        Support::Synchronized<PlotCT>(PlotCT::idl12), Support::Synchronized<PlotCT>(PlotCT::idl12)};
    switch (code) {
    case BarColorCode::impactCharge: return &tables[0];
    case BarColorCode::impactSpeed: return &tables[1];
    case BarColorCode::grainSize: return &tables[2];
    case BarColorCode::grainMass: return &tables[3];
    case BarColorCode::efficiency: return &tables[4];
    case BarColorCode::stretchParameter: return &tables[5];
    case BarColorCode::eventTime: return &tables[6];
    case BarColorCode::dustCharge: return &tables[7];
    // The other five codes have no slot; callers take null to mean a fixed table.
    default: return nullptr;
    }
}

} // namespace

std::array<BarColorCode, BarColorCode::caseCount> BarColorCode::allCases() {
    std::array<BarColorCode, caseCount> all;
    for (int i = 0; i < caseCount; ++i) all[size_t(i)] = BarColorCode(Case(i));
    return all;
}

std::string_view BarColorCode::description() const { return infos[case_].description; }
std::string_view BarColorCode::caseName() const { return infos[case_].name; }

bool BarColorCode::isLogarithmic() const {
    return case_ == impactCharge || case_ == wfIntegral || case_ == impactSpeed || case_ == grainSize ||
           case_ == grainMass;
}

PlotCT BarColorCode::defaultColorTable() const {
    auto* table = settable(case_);
    // riseTime draws a bar but has no slot, so it ends up here with idl12.
    return table ? table->read() : PlotCT::idl12;
}

bool BarColorCode::setDefaultColorTable(PlotCT value) const {
    auto* table = settable(case_);
    if (!table) return false;
    table->write(value);
    return true;
}

std::optional<ColorBarDefinition> BarColorCode::colorBar(const PlotRange& range, std::optional<PlotCT> colorTable) const {
    if (case_ == compositionType) return std::nullopt;
    // These three get a definition with its default values, not an absent one, and the given range
    // and table are ignored.
    if (case_ == none || case_ == wfIntegral || case_ == shiftParameter) return ColorBarDefinition{};
    ColorBarDefinition bar;
    // An explicit table wins over the default. The argument of value_or is evaluated either way,
    // so the default's lock is taken even when a table is given.
    bar.colorTable = colorTable.value_or(defaultColorTable());
    bar.type = isLogarithmic() ? ColorBarDefinition::AxisType::log : ColorBarDefinition::AxisType::linear;
    bar.range = range;
    bar.formatter = infos[case_].formatter;
    bar.title = QString::fromUtf8(infos[case_].title.data(), qsizetype(infos[case_].title.size()));
    return bar;
}

std::optional<PlotRange> BarColorCode::range(std::span<const double> values) const {
    if (case_ == none || case_ == compositionType) return std::nullopt;
    std::optional<double> smallest, largest;
    for (double v : values) {
        // The negated test also drops NaN, for which v > 0 is false; infinity needs the second
        // check.
        if (!(v > 0) || !std::isfinite(v)) continue;
        if (!smallest || v < *smallest) smallest = v;
        if (!largest || v > *largest) largest = v;
    }
    // Equal extremes would give a range of no width, so 5, 5 yields nothing, as does an empty
    // list.
    if (!smallest || !(*smallest < *largest)) return std::nullopt;
    // The power of ten at or below the smallest value, used as the rounding step for the lower end
    // on both scales.
    const double a = std::pow(10.0, std::floor(std::log10(*smallest)));
    if (isLogarithmic()) {
        const double b = std::pow(10.0, std::ceil(std::log10(*largest)));
        // The lower end keeps two digits, but the upper keeps one because b is the power of ten
        // above the value. For 23.4 and 870, a is 10 and b is 1000, giving 10 × 2.3 = 23 and 1000
        // × 0.9 = 900.
        return PlotRange(a * std::floor(*smallest / a * 10) / 10, b * std::ceil(*largest / b * 10) / 10);
    }
    const double c = std::pow(10.0, std::floor(std::log10(*largest)));
    // Both ends keep one leading digit: 23.4 and 870 give 10 × 2 = 20 and 100 × 9 = 900.
    return PlotRange(a * std::floor(*smallest / a), c * std::ceil(*largest / c));
}

std::vector<std::vector<double>> BarColorCode::cumulativeHistograms(std::span<const double> scales,
                                                                    const std::vector<std::vector<int64_t>>& groups,
                                                                    std::span<const double> values,
                                                                    std::span<const double> range,
                                                                    int64_t numberOfBins) const {
    std::vector<std::vector<double>> result;
    if (range.size() < 2) return result;
    const bool logarithmic = isLogarithmic();
    // Limits and data are moved to log10 together, so bins have equal width in decades: 1 to 1000
    // becomes 0 to 3. Both limits must be positive on a logarithmic scale.
    const double lo = logarithmic ? std::log10(range[0]) : range[0];
    const double hi = logarithmic ? std::log10(range[1]) : range[1];
    // Scales and groups pair up by index; surplus entries of the longer list produce no series.
    for (size_t i = 0; i < scales.size() && i < groups.size(); ++i) {
        std::vector<double> data;
        data.reserve(groups[i].size());
        for (int64_t position : groups[i]) {
            if (position < 0 || size_t(position) >= values.size()) continue; // outside the values: not counted
            const double v = values[size_t(position)];
            // No logarithm for zero or negative values: left out rather than counted as NaN.
            if (logarithmic && !(v > 0)) continue;
            data.push_back(logarithmic ? std::log10(v) : v);
        }
        const auto histogram = NumericalMethods::histogram(data, std::nullopt, numberOfBins, lo, hi);
        std::vector<double> series(histogram.counts.size());
        double running = 0;
        for (size_t k = 0; k < series.size(); ++k) {
            // Counts 1, 1, 2 with a total of 4 and a scale of 10 give 2.5, 5, 10. A total below 1
            // skips the division, which avoids dividing by zero.
            const double binValue = histogram.total >= 1 ? double(histogram.counts[k]) / double(histogram.total)
                                                         : double(histogram.counts[k]);
            running += binValue;
            series[k] = running * scales[i];
        }
        result.push_back(std::move(series));
    }
    return result;
}

void BarColorCode::encode(Support::Encoder& encoder) const {
    auto outer = encoder.keyedContainer();
    outer.nestedKeyedContainer(caseName());
}

BarColorCode BarColorCode::decode(const Support::Decoder& decoder) {
    const auto outer = decoder.keyedContainer();
    int count = 0;
    Case found = none;
    std::string_view storedKey;
    for (const auto& [key, value] : outer.entries()) {
        (void)value;
        // Unknown keys are passed over, so one known name beside others still decodes; no known
        // name or two of them is an error.
        for (int i = 0; i < caseCount; ++i)
            if (infos[i].name == key) {
                ++count;
                found = Case(i);
                storedKey = key;
            }
    }
    if (count != 1)
        throw Support::DecodingError::typeMismatch(
            "BarColorCode", {outer.codingPath(), "Invalid number of keys found, expected one.", nullptr});
    outer.nestedKeyedContainer(storedKey); // must be a keyed container; its contents are ignored
    return BarColorCode(found);
}

} // namespace DataPlot

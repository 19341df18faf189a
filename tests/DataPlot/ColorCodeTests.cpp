/*
 * Checks how values turn into colour bar definitions, through free functions for SymbolColorCode
 * and member functions of BarColorCode. The symbol side takes the values themselves and returns a
 * range plus one colour per value; the bar side splits the work into range(), which rounds the
 * ends of the data, and colorBar(), which takes a finished range. BarColorCode is also tested for
 * its JSON form and for scaled running counts per bin. Default colour tables are shared state, so
 * the test that changes one sets it again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DataPlot/BarColorCode.hpp"
#include "DataPlot/SymbolColorCode.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/formatting/Formatter.hpp"

using namespace DataPlot;
using Axis = ColorBarDefinition::AxisType;

namespace {

// The tolerance is 1e-9 for bounds up to 1 and relative above that, so 800 may be off by 8e-7.
// Bounds worked out through logarithms or powers of ten need not be exact doubles.
void expectRange(const PlotRange& actual, double x0, double x1) {
    EXPECT_NEAR(actual.x0, x0, 1e-9 * std::max(1.0, std::abs(x0)));
    EXPECT_NEAR(actual.x1, x1, 1e-9 * std::max(1.0, std::abs(x1)));
}

} // namespace

TEST(SymbolColorCode, RawValuesAndNames) {
    EXPECT_EQ(Support::fromRaw<SymbolColorCode>(19), SymbolColorCode::efficiency);
    // Raw values have gaps: 13 lies below valid ones such as 16 and 19 yet has no case, so
    // comparing against a lowest and highest value could not replace the lookup.
    EXPECT_EQ(Support::fromRaw<SymbolColorCode>(13), std::nullopt);
    EXPECT_EQ(Support::fromRaw<SymbolColorCode>(20), std::nullopt);
    EXPECT_EQ(Support::rawValue(SymbolColorCode::bulkSize), 16);
    EXPECT_EQ(description(SymbolColorCode::grainSize), "Grain Radius");
    EXPECT_EQ(colorBarTitle(SymbolColorCode::grainSize), "Grain Size");
    EXPECT_EQ(colorBarTitle(SymbolColorCode::efficiency), "Collection Effeciency (%)");
    EXPECT_FALSE(isQuantity(SymbolColorCode::sigma));
    EXPECT_EQ(defaultColorTable(SymbolColorCode::impactSpeed), PlotCT::gmt12);
    EXPECT_EQ(defaultColorTable(SymbolColorCode::wfIntegral), PlotCT::idl12);
}

TEST(SymbolColorCode, ColourBars) {
    // How the ends round depends on the code. For impactCharge 0.05 and 0.1 do not count, so 0.37
    // gives the lower end 0.3 and 42 the upper end 50; with nothing left the range falls back to
    // 1...10. grainMass goes to whole decades, 0.002 to 0.001 and 0.7 to 1. Efficiencies come in
    // as fractions and are shown as percent, 0.25 as 25.
    const struct {
        SymbolColorCode code;
        std::vector<double> values;
        Axis type;
        double x0, x1;
    } cases[] = {
        {SymbolColorCode::impactCharge, {0.05, 0.37, 42}, Axis::log, 0.3, 50},
        {SymbolColorCode::impactCharge, {}, Axis::log, 1, 10},
        {SymbolColorCode::impactCharge, {0.05, 0.1, 0.09}, Axis::log, 1, 10},
        {SymbolColorCode::grainMass, {0.002, 0.7}, Axis::log, 0.001, 1},
        {SymbolColorCode::impactSpeed, {3.4, 18}, Axis::log, 3.4, 20},
        // A lower end that rounds to zero takes its decade: 0.05 → 0.01.
        {SymbolColorCode::impactSpeed, {0.05, 18}, Axis::log, 0.01, 20},
        {SymbolColorCode::efficiency, {0.25, 0.75}, Axis::linear, 25, 75},
        {SymbolColorCode::efficiency, {}, Axis::linear, 0, 100},
        {SymbolColorCode::riseTime, {}, Axis::linear, 0, 1},
        {SymbolColorCode::dustCharge, {3, 3}, Axis::linear, 3, 3},
        // NaN values get a colour and leave the range to the others.
        {SymbolColorCode::impactCharge, {NAN, 0.05, 0.37, 42}, Axis::log, 0.3, 50},
        {SymbolColorCode::grainSize, {1, NAN, 5}, Axis::log, 1, 10},
        {SymbolColorCode::efficiency, {NAN, 0.25, NAN, 0.75}, Axis::linear, 25, 75},
        {SymbolColorCode::riseTime, {NAN}, Axis::linear, 0, 1},
    };
    for (const auto& c : cases) {
        const auto bar = colorBar(c.code, c.values);
        // ASSERT leaves the test here, because the checks below dereference the optional.
        ASSERT_TRUE(bar) << description(c.code);
        EXPECT_EQ(bar->type, c.type);
        expectRange(bar->range, c.x0, c.x1);
        // Values that do not shape the range, such as 0.05 for impactCharge, still need an entry
        // in colors.
        EXPECT_EQ(bar->colors.size(), c.values.size());
        for (const auto& colour : bar->colors) EXPECT_TRUE(colour.has_value());
        EXPECT_EQ(bar->formatter, c.type == Axis::log ? ColorBarDefinition::FormatterType::none
                                                      : ColorBarDefinition::FormatterType::empty);
        EXPECT_EQ(bar->numberFormatter() != nullptr, c.type == Axis::linear);
    }
    // Default bars ignore the table; handlers decide for composition and sigma.
    const auto plain = colorBar(SymbolColorCode::bulkMass, std::vector<double>{1, 2}, PlotCT::gmt7);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->colorTable, PlotCT::idl12);
    // True although two values went in, so isEmpty() does not tell whether there was input.
    EXPECT_TRUE(plain->isEmpty());
    EXPECT_EQ(colorBar(SymbolColorCode::sigma, std::vector<double>{1}), std::nullopt);
    ColorBarDefinition mine;
    mine.title = "Sigma";
    // Without a handler sigma has no bar, as checked above. The fourth argument stays empty, so
    // the definition can only come from the lambda in last place.
    const auto handled = colorBar(SymbolColorCode::sigma, std::vector<double>{1}, std::nullopt, {},
                                  [&](std::span<const double>) { return std::optional(mine); });
    ASSERT_TRUE(handled);
    EXPECT_EQ(handled->title, "Sigma");
    const auto withNaN = colorBar(SymbolColorCode::riseTime, std::vector<double>{1, NAN, 3});
    ASSERT_TRUE(withNaN);
    ASSERT_EQ(withNaN->colors.size(), 3u);
    // NaN takes the first colour of the table and keeps its position between its neighbours.
    EXPECT_EQ(withNaN->colors[1], PlotColorTable(defaultColorTable(SymbolColorCode::riseTime)).color(0));

    ASSERT_TRUE(setDefaultColorTable(SymbolColorCode::grainSize, PlotCT::gmt7));
    EXPECT_EQ(colorBar(SymbolColorCode::grainSize, std::vector<double>{1, 2})->colorTable, PlotCT::gmt7);
    // The table set above would otherwise stay in force for whatever runs later in the same
    // process.
    setDefaultColorTable(SymbolColorCode::grainSize, PlotCT::brewer30);
    EXPECT_FALSE(setDefaultColorTable(SymbolColorCode::none, PlotCT::gmt7));
}

TEST(BarColorCode, KeyedForm) {
    EXPECT_EQ(Support::JSONEncoder().encode(BarColorCode(BarColorCode::grainMass)), R"({"grainMass":{}})");
    for (const auto code : BarColorCode::allCases())
        EXPECT_EQ(Support::JSONDecoder().decode<BarColorCode>(Support::JSONEncoder().encode(code)), code);
    // Only keys that name a case are counted, so "other" does not disturb the decoding.
    EXPECT_EQ(Support::JSONDecoder().decode<BarColorCode>(std::string(R"({"riseTime":{},"other":1})")),
              BarColorCode(BarColorCode::riseTime));
    // Two known keys and no key at all fail alike, with the same kind and the same message.
    for (const char* bad : {R"({"riseTime":{},"none":{}})", "{}"}) {
        try {
            Support::JSONDecoder().decode<BarColorCode>(std::string(bad));
            // Reached only if decode() returned instead of throwing.
            ADD_FAILURE() << bad;
        } catch (const Support::DecodingError& e) {
            EXPECT_EQ(e.kind(), Support::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // One valid key is not enough: its value has to be an object, and the number 5 is refused.
    EXPECT_THROW(Support::JSONDecoder().decode<BarColorCode>(std::string(R"({"riseTime":5})")), Support::DecodingError);
}

TEST(BarColorCode, RangesAndBars) {
    const struct {
        std::vector<double> values;
        double log0, log1, lin0, lin1;
    } ranges[] = {{{2.5, 730}, 2.5, 800, 2, 800}, {{12, 345}, 12, 400, 10, 400}, {{1.5, 7.5}, 1.5, 8, 1, 8}};
    // The same values go through a logarithmic and a linear code. Both raise the upper end to the
    // next step of its leading digit, 730 to 800 and 345 to 400. Only the linear code lowers the
    // bottom the same way, 12 to 10, where the logarithmic one keeps 12.
    for (const auto& r : ranges) {
        expectRange(*BarColorCode(BarColorCode::impactCharge).range(r.values), r.log0, r.log1);
        expectRange(*BarColorCode(BarColorCode::dustCharge).range(r.values), r.lin0, r.lin1);
    }
    EXPECT_EQ(BarColorCode(BarColorCode::dustCharge).range(std::vector<double>{0, -3, 5}), std::nullopt);
    // Equal ends give no range here, whereas the symbol colour bar above accepts 3...3.
    EXPECT_EQ(BarColorCode(BarColorCode::dustCharge).range(std::vector<double>{5, 5}), std::nullopt);
    EXPECT_EQ(BarColorCode(BarColorCode::none).range(std::vector<double>{1, 5}), std::nullopt);

    // colorBar() takes the range as given and does not round it: 0.5...50 comes back unchanged.
    const auto bar = BarColorCode(BarColorCode::impactCharge).colorBar({0.5, 50});
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->type, Axis::log);
    EXPECT_EQ(bar->colorTable, PlotCT::idl12);
    EXPECT_EQ(bar->range, PlotRange(0.5, 50));
    EXPECT_EQ(bar->title, "Impact Charge (fC)");
    EXPECT_TRUE(bar->isEmpty());
    // shiftParameter has a fixed range of 0...1, whatever the caller passes.
    EXPECT_EQ(BarColorCode(BarColorCode::shiftParameter).colorBar({3, 4}, PlotCT::gmt7)->range, PlotRange(0, 1));
    EXPECT_EQ(BarColorCode(BarColorCode::compositionType).colorBar({3, 4}), std::nullopt);
    EXPECT_EQ(BarColorCode(BarColorCode::efficiency).colorBar({0, 1})->title, "Collection Efficiency (%)");
}

TEST(BarColorCode, CumulativeHistograms) {
    const BarColorCode linear(BarColorCode::dustCharge);
    // Four bins over 0...3 (the histogram's edges 0, 1, 2, 3): counts 1, 1, 1, 0.
    const std::vector<double> values = {0.5, 1.5, 2.5, 7};
    // Each index list picks the values of one series, and the number at the same place in the
    // first argument is the height that series climbs to. The second list holds only index 3, the
    // value 7, which lies outside 0...3.
    const auto series = linear.cumulativeHistograms(std::vector<double>{10, 1}, {{0, 1, 2}, {3}}, values,
                                                    std::vector<double>{0, 3}, 4);
    ASSERT_EQ(series.size(), 2u);
    ASSERT_EQ(series[0].size(), 4u);
    EXPECT_NEAR(series[0].back(), 10, 1e-12);
    // One of the three values counted is in the first bin, so the curve starts at a third of 10.
    EXPECT_NEAR(series[0][0], 10.0 / 3, 1e-12);
    for (double v : series[1]) EXPECT_EQ(v, 0); // counts nothing in range

    // Logarithmic codes bin logarithms; zero and negative values are left out.
    const BarColorCode log(BarColorCode::impactCharge);
    // 5 and 50 are counted, 0 and -1 have no logarithm. The curve still ends at 1, so the divisor
    // is the two counted values and not the four indices.
    const auto decades = log.cumulativeHistograms(std::vector<double>{1}, {{0, 1, 2, 3}},
                                                   std::vector<double>{5, 50, 0, -1}, std::vector<double>{1, 1000}, 3);
    ASSERT_EQ(decades.size(), 1u);
    EXPECT_NEAR(decades[0].back(), 1, 1e-12);

    // The bins are the histogram's: n lower edges from the lower to the upper
    // logarithm, the last at the upper end. Over 1 ... 1000 in three bins the
    // edges are 10^0, 10^1.5 and 10^3 (not one bin per decade), so one value
    // in each decade counts 2, 1, 0.
    const auto oneEach = log.cumulativeHistograms(std::vector<double>{1}, {{0, 1, 2}}, std::vector<double>{2, 20, 200},
                                                  std::vector<double>{1, 1000}, 3);
    ASSERT_EQ(oneEach.size(), 1u);
    ASSERT_EQ(oneEach[0].size(), 3u);
    // The logarithms of 2, 20 and 200 are about 0.3, 1.3 and 2.3. The first two lie below the edge
    // at 1.5, which gives 2/3, and the third completes the sum in the second bin.
    EXPECT_NEAR(oneEach[0][0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(oneEach[0][1], 1, 1e-12);
    EXPECT_NEAR(oneEach[0][2], 1, 1e-12);
}

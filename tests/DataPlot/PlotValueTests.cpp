/*
 * Pins down the small value types of the plots: ranges and points with their text and JSON forms,
 * the arithmetic that derives axis limits and tick steps, and the themes and symbols that choose
 * colours. The tests need no widgets, and each builds its own values. Many cases concern input
 * that has no proper answer, such as malformed text, empty data or zero width, because callers
 * depend on which fallback they get: a default range, an empty optional or an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "DataPlot/PlotSymbol.hpp"
#include "DataPlot/PlotTheme.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace DataPlot;

TEST(PlotRange, FromText) {
    const struct {
        const char* text;
        PlotRange range;
    } cases[] = {
        {"[0.15, 0.85]", {0.15, 0.85}}, {"0.15,0.85", {0.15, 0.85}}, {"  [ 1e-3 , 2 ] \n", {0.001, 2.0}},
        {"[1,2", {}}, {"1", {}}, {"", {}}, {"[1, 2, 3]", {}}, {"a,b", {}}, {"1,", {}}, {",1", {}},
        {"-1, +2", {-1, 2}}, {"1 ,2x", {}},
        // As strtod reads numbers: hexadecimal, and beyond a double's range infinity or zero.
        {"0x10, 0x1p-2", {16, 0.25}}, {"1e400, 2", {INFINITY, 2}}, {"-1e400, 1e-400", {-INFINITY, 0}},
        {"-inf, inf", {-INFINITY, INFINITY}}, {"++1, 2", {}}, {"1e, 2", {}},
        // White space and line breaks beyond ASCII: no-break, ideographic and
        // en space, line separator, next line.
        {"\u00A0[1, 2]\u3000", {1, 2}}, {"[\u20021\u00A0,\u2028 2\u0085]", {1, 2}},
        {"1\u00A0x, 2", {}}, {"\u00A0", {}},
    };
    // Text that cannot be read gives the default range, not an error, so a caller cannot tell a
    // failed read from text that spells out that same range.
    for (const auto& c : cases) EXPECT_EQ(PlotRange::fromString(c.text), c.range) << c.text;
}

TEST(PlotRange, TextForm) {
    EXPECT_EQ(PlotRange(0.15, 0.85).description(), "(0.15, 0.85)");
    EXPECT_EQ(PlotRange(1.0, 2.0).description(), "(1.0, 2.0)");
    EXPECT_EQ((PlotPoint{1.0, 2.5}).description(), "(1.0, 2.5)");
    EXPECT_EQ((PlotPoint{0.15, 0.85}).description(), PlotRange(0.15, 0.85).description());
    // These texts follow the shortest digits that read back as the same double: 0.1 + 0.2 needs
    // all 17 of them, while 0.15 needs two. Whole numbers keep a trailing .0, and negative zero
    // keeps its sign.
    EXPECT_EQ(shortestText(1e-5), "1e-05");
    EXPECT_EQ(shortestText(1e16), "1e+16");
    EXPECT_EQ(shortestText(-0.0), "-0.0");
    EXPECT_EQ(shortestText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestText(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(PlotRange, MarginsAutomaticAndTicks) {
    // A range without width is widened by scaling its value, which gives 1.8 to 2.8 here. For -2
    // the same factors give -1.8 to -2.8, so the result then runs downwards.
    EXPECT_EQ(PlotRange(2, 2).expanded(), PlotRange(0.9 * 2, 1.4 * 2));
    // The first margin is added at the upper end and the second subtracted at the lower: 20 + 3
    // and 0 - 1. The four-argument constructor takes them in the same order.
    EXPECT_EQ(PlotRange(0, 20).expanded(3, 1), PlotRange(-1, 23));
    EXPECT_EQ(PlotRange(0, 20, 3, 1), PlotRange(-1, 23));
    EXPECT_EQ(PlotRange(-2, -2).expanded(), PlotRange(-1.8, -2.8));

    const std::vector<double> decades = {10, 1000};
    // On a logarithmic axis the margin is measured in decades. The values span exponents 1 to 3,
    // and 5% of those two decades is 0.1, hence 0.9 and 3.1.
    const PlotRange log = PlotRange::automatic(decades, true);
    EXPECT_NEAR(log.x0, std::pow(10, 0.9), 1e-12);
    EXPECT_NEAR(log.x1, std::pow(10, 3.1), 1e-9);
    EXPECT_EQ(PlotRange::automatic({}, false), PlotRange(0, 1));
    // Zero cannot lie on a logarithmic axis, so empty data needs another default there than 0 to
    // 1. A single value gets half and double itself as limits, 2 and 8 for the 4 below.
    EXPECT_EQ(PlotRange::automatic({}, true), PlotRange(0.5, 2));
    EXPECT_EQ(PlotRange::automatic(std::vector<double>{4}, true), PlotRange(2, 8));
    const PlotRange signedRange = PlotRange::automatic(std::vector<double>{-10, 10}, false);
    EXPECT_NEAR(signedRange.x0, -9, 1e-12);
    EXPECT_NEAR(signedRange.x1, 11, 1e-12);

    // An empty step is expected where no spacing can be derived: zero width, reversed or
    // non-finite ends, or a fraction of 0. A smaller fraction gives a finer step, 5 instead of 10
    // for the range 0 to 100.
    const struct {
        PlotRange range;
        double fraction;
        std::optional<double> step;
    } ticks[] = {
        {{0, 5}, 1, 1},     {{0, 3}, 1, 0.5},  {{0, 0.5}, 1, 0.2}, {{0, 0.05}, 1, 0.02}, {{0, 100}, 0.2, 5},
        {{0, 100}, 0.5, 10}, {{5, 5}, 1, {}},  {{5, 1}, 1, {}},    {{0, INFINITY}, 1, {}}, {{0, NAN}, 1, {}},
        {{0, 1}, 0, {}},
    };
    for (const auto& t : ticks) {
        const auto step = t.range.majorIntervalLength(t.fraction);
        // This stops the test when only one side has a step, so both optionals hold a value where
        // they are dereferenced below.
        ASSERT_EQ(step.has_value(), t.step.has_value()) << t.range.description();
        if (step) {
            EXPECT_NEAR(*step, *t.step, 1e-12) << t.range.description();
        }
    }
}

TEST(PlotRange, ValuesAndOperations) {
    // Both ends are among the values, so three of them lie (1 - 0) / 2 apart. The logarithmic form
    // spaces the exponents evenly instead: 0, 1 and 2 give 1, 10 and 100.
    EXPECT_EQ(PlotRange(0, 1).linearValues(3), (std::vector<double>{0, 0.5, 1}));
    const auto logs = PlotRange(1, 100).logarithmicValues(3);
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_NEAR(logs[1], 10, 1e-12);
    EXPECT_NEAR(logs[2], 100, 1e-12);
    // A single value has no spacing to work out, and both forms then return the lower end.
    EXPECT_EQ(PlotRange(3, 7).linearValues(1), std::vector<double>{3});
    EXPECT_EQ(PlotRange(3, 7).logarithmicValues(1), std::vector<double>{3});
    EXPECT_TRUE(PlotRange(3, 7).linearValues(0).empty());
    // A reversed range does not contain even the values between its ends; call sorted() first if
    // the order is not known.
    EXPECT_FALSE(PlotRange(5, 1).contains(3.0));
    EXPECT_TRUE(PlotRange(1, 5).contains(5.0));
    EXPECT_EQ(PlotRange(5, 1).sorted(), PlotRange(1, 5));
    EXPECT_EQ(PlotRange(1, 2).unionWith({0, 1.5}), PlotRange(0, 2));
    EXPECT_EQ(2.0 * PlotRange(1, 2), PlotRange(2, 4));
    EXPECT_EQ(1.0 + PlotRange(1, 2), PlotRange(2, 3));
    // An array that is too short gives a default range but an empty optional for a point. Surplus
    // elements are ignored.
    EXPECT_EQ(PlotRange::fromArray(std::vector<double>{1}), PlotRange());
    EXPECT_EQ(PlotPoint::fromArray(std::vector<double>{1}), std::nullopt);
    EXPECT_EQ(PlotPoint::fromArray(std::vector<double>{1, 2, 3}), (PlotPoint{1, 2}));
    EXPECT_EQ(PlotRange(1, 2).value(1, 10), 20);
    EXPECT_THROW(PlotRange(1, 2)[2], std::out_of_range);
    EXPECT_FALSE(PlotRange(0, INFINITY).isFinite());
    std::string prefix;
    // The prefix is returned through the argument and the factor as the result: 0.002 × 1000 = 2,
    // to be shown with "m".
    const double scale = PlotRange(0, 0.002).siScale(prefix);
    EXPECT_EQ(prefix, "m");
    EXPECT_DOUBLE_EQ(scale, 1000);
}

TEST(PlotRange, KeyedForm) {
    const std::string json = Support::JSONEncoder().encode(PlotRange(0.5, 2));
    EXPECT_EQ(json, R"({"x0":0.5,"x1":2})");
    EXPECT_EQ(Support::JSONDecoder().decode<PlotRange>(json), PlotRange(0.5, 2));
    // Both keys are required, and a number written as a string is not converted.
    EXPECT_THROW(Support::JSONDecoder().decode<PlotRange>(std::string(R"({"x0":1})")), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<PlotRange>(std::string(R"({"x0":1,"x1":"2"})")), Support::DecodingError);
    EXPECT_EQ(Support::JSONDecoder().decode<PlotPoint>(std::string(R"({"x":1,"y":2})")), (PlotPoint{1, 2}));
}

TEST(PlotTheme, RawValuesAndRoles) {
    EXPECT_EQ(Support::JSONDecoder().decode<PlotTheme>(std::string("2")), PlotTheme::print);
    EXPECT_THROW(Support::JSONDecoder().decode<PlotTheme>(std::string("4")), Support::DecodingError);
    EXPECT_EQ(Support::JSONEncoder().encode(PlotTheme::none), "3");
    EXPECT_EQ(description(PlotTheme::white), "White Theme");
    EXPECT_EQ(foregroundColor(PlotTheme::black), Colours::Color(Colours::ColorCase::macOsWhite));
    EXPECT_EQ(foregroundColor(PlotTheme::print), Colours::Color(Colours::ColorCase::macOsBlack));
    EXPECT_EQ(gridLineColor(PlotTheme::none), Colours::Color(Colours::ColorCase::macOsDarkGray));
    EXPECT_EQ(foregroundQColor(PlotTheme::black), QColor(Qt::white));
}

TEST(PlotSymbol, ShapesAndOutlines) {
    EXPECT_EQ(plotSymbol(PlotSymbol::square).shape(), plotSymbol(PlotSymbol::rectangle).shape());
    EXPECT_EQ(Support::fromRaw<PlotSymbol>(9), std::nullopt);
    const auto hexagon = plotSymbol(PlotSymbol::hexagon, QColor(Qt::blue), QColor(Qt::red), PlotTheme::white);
    // The hexagon ignores the red outline it was given and takes the theme's line colour, whereas
    // the circle uses it. Without a given outline the theme's colour is used as well, as for the
    // star below.
    EXPECT_EQ(hexagon.pen().color(), symbolLineQColor(PlotTheme::white));
    const auto circle = plotSymbol(PlotSymbol::circle, QColor(Qt::blue), QColor(Qt::red), PlotTheme::white);
    EXPECT_EQ(circle.pen().color(), QColor(Qt::red));
    EXPECT_EQ(circle.size(), 8);
    EXPECT_EQ(circle.brush().color(), QColor(Qt::blue));
    const auto themed = plotSymbol(PlotSymbol::star, Colours::Color(Colours::ColorCase::zomp), std::nullopt, PlotTheme::black);
    EXPECT_EQ(themed.pen().color(), symbolLineQColor(PlotTheme::black));
    EXPECT_EQ(themed.brush().color(), QColor(57, 167, 142));
    EXPECT_EQ(customTriangle(Qt::red, Qt::green).shape(), QCPScatterStyle::ssCustom);
}

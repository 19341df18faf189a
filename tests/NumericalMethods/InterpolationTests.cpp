/*
 * Checks table lookup and interpolation on plain numbers and on measurements with units, against
 * scipy and numpy results. Interpolation takes the ordinates first, then the abscissae, then
 * either one position or a vector of them. Two samples give a straight line and longer tables use
 * a parabola through three nodes. Tables that are too short or of unequal lengths are refused with
 * NumericsError.
 */
#include "NumericalMethods/linear/Interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"
#include "CustomUnits/units/UnitLength.hpp"

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(Interpolation, LocateAscendingAndDescending) {
    const std::vector<double> up{1, 2, 3, 4};
    // The index j satisfies up[j] <= x < up[j+1], so 2 gives 1. Below the table the result is -1
    // and above it the last index, 3. The last value itself counts to the final interval, so 4
    // gives 2 and j + 1 remains a valid index.
    const std::pair<double, long> cases[] = {{0.5, -1}, {1, 0}, {1.5, 0}, {2, 1}, {3.9, 2}, {4, 2}, {5, 3}};
    for (auto [x, j] : cases) EXPECT_EQ(Interpolation::locate(up, x), j) << x;
    // In a descending table 2.5 lies between the elements 3 and 2, hence interval 0.
    EXPECT_EQ(Interpolation::locate(std::vector<double>{3, 2, 1}, 2.5), 0);
    EXPECT_EQ(Interpolation::locate(std::vector<float>{}, 1.0f), -1);
}

TEST(Interpolation, QuadraticMatchesScipyLagrange) {
    const auto& ref = reference()["quadratic"];
    const auto x = vec(ref["x"]), y = vec(ref["y"]), at = vec(ref["at"]);
    expectNear(Interpolation::quadratic(y, x, at), vec(ref["values"]), 1e-13);
    // The first node is reproduced exactly, while the last is allowed a rounding error.
    EXPECT_EQ(Interpolation::quadratic(y, x, x.front()), y.front());
    EXPECT_NEAR(Interpolation::quadratic(y, x, x.back()), y.back(), 1e-15);
    const auto single = Interpolation::quadratic(vec<float>(ref["y"]), vec<float>(ref["x"]), vec<float>(ref["at"]));
    expectNear(single, vec(ref["values"]), 1e-5);
}

TEST(Interpolation, TwoSamplesAreLinearAndBadTablesAreRefused) {
    const std::vector<double> x{0, 2}, y{1, 5};
    EXPECT_EQ(Interpolation::quadratic(y, x, 1.0), 3.0);
    EXPECT_EQ(Interpolation::quadratic(y, x, std::vector<double>{-1, 3}), (std::vector<double>{-1, 7}));
    EXPECT_TRUE(Interpolation::quadratic(y, x, std::vector<double>{}).empty());
    // One sample is too few for a line, and in the next call the two tables differ in length.
    EXPECT_THROW(Interpolation::quadratic(std::vector<double>{1}, std::vector<double>{1}, 0.5), NumericsError);
    EXPECT_THROW(Interpolation::quadratic(std::vector<double>{1}, x, 0.5), NumericsError);
}

// Tables of measurements use their numbers only: against numpy (numpy.interp for
// two samples, numpy.polyfit through the three nodes otherwise), in units that
// differ between table and abscissae.
TEST(Interpolation, MeasurementTablesUseTheirNumbers) {
    using CustomUnits::Measurement;
    using CustomUnits::UnitLength;
    using CustomUnits::UnitElectricPotentialDifference;
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/toolbox-reference.json");
    const auto tables = nlohmann::json::parse(file)["measurementInterpolation"];
    // Guards against reference data that has lost cases, which the loop would pass over silently.
    ASSERT_EQ(tables.size(), 3u);
    for (const auto& table : tables) {
        std::vector<Measurement<UnitElectricPotentialDifference>> ys;
        std::vector<Measurement<UnitLength>> xs, at;
        for (const auto& v : table["ys"]) ys.emplace_back(v.get<double>(), UnitElectricPotentialDifference::volts());
        for (const auto& v : table["xs"]) xs.emplace_back(v.get<double>(), UnitLength::kilometers());
        // The positions are in metres while the table is in kilometres. No conversion takes place:
        // a position of 1.5 m is looked up as 1.5, just like 1.5 km.
        for (const auto& v : table["at"]) at.emplace_back(v.get<double>(), UnitLength::meters());
        const auto values = Interpolation::quadratic(ys, xs, at);
        const auto expected = table["values"].get<std::vector<double>>();
        // Stops here on a size mismatch, because the loop below indexes both vectors.
        ASSERT_EQ(values.size(), expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << i;
        // At its own abscissae a table gives back its ordinates.
        const auto nodes = Interpolation::quadratic(ys, xs, xs);
        // Here positions and table share a unit, and the results are plain numbers to be compared
        // with the stored values in volts.
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], ys[i].value, 1e-12) << i;
    }
    // An empty table asked for no positions gives an empty result, not an error.
    EXPECT_TRUE(Interpolation::quadratic(std::vector<Measurement<UnitLength>>{}, std::vector<Measurement<UnitLength>>{},
                                         std::vector<Measurement<UnitLength>>{})
                    .empty());
}

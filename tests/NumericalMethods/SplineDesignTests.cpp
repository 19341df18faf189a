/*
 * Checks the design matrix of a spline basis, with one row per sample and one column per basis
 * function. The larger case is compared with a JSON reference, the small one with values worked
 * out by hand.
 */
#include "NumericalMethods/linear/SplineDesign.hpp"

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(SplineDesign, MatchesTheNumpyBasis) {
    const auto& ref = reference()["splineDesign"];
    const auto d = splineDesign(ref["count"], ref["degree"], ref["knots"]);
    expectNear(d.knots, vec(ref["kappa"]), 1e-15);
    ASSERT_EQ(d.rows.size(), ref["rows"].size());
    for (std::size_t i = 0; i < d.rows.size(); ++i) expectNear(d.rows[i], vec(ref["rows"][i]), 1e-15);

    const auto small = splineDesign(5, 3, 1);
    ASSERT_EQ(small.rows.size(), 5u);
    // Degree 3 with one knot gives 1, x, x², x³ and the truncated cube (x - 0.5)³: five columns.
    EXPECT_EQ(small.rows[1].size(), 5u);
    EXPECT_EQ(small.rows[1].back(), 0.0);   // x = 0.25 lies before the knot at 0.5
    EXPECT_EQ(small.rows[4].back(), 0.125); // x = 1: (1 − 0.5)^3
    // Zero samples give an empty design, whereas a single sample is refused.
    EXPECT_TRUE(splineDesign(0, 3, 2).rows.empty());
    EXPECT_THROW(splineDesign(1, 3, 1), NumericsError);
    EXPECT_THROW(splineDesign(5, 1, 1), NumericsError);
    EXPECT_THROW(splineDesign(5, 3, 0), NumericsError);
}

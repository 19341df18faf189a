/*
 * Checks the Cholesky factor of a symmetric matrix and what is computed from it: solutions,
 * products, inverse and log determinant. One test compares with stored reference results, the
 * other with small matrices worked by hand, including the borderline and refused ones.
 */
#include "NumericalMethods/linear/Cholesky.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(Cholesky, MatchesNumpy) {
    const auto& ref = reference()["cholesky"];
    Cholesky::Matrix a;
    for (const auto& row : ref["a"]) a.push_back(vec(row));
    // Only the upper triangle is read.
    for (std::size_t i = 1; i < a.size(); ++i) a[i][0] = 1e6;
    const Cholesky c(a);
    for (std::size_t i = 0; i < a.size(); ++i) expectNear(c.el()[i], vec(ref["l"][i]), 1e-12);
    const auto b = vec(ref["b"]);
    expectNear(c.solve(b), vec(ref["solve"]), 1e-12);
    expectNear(c.elsolve(b), vec(ref["elsolve"]), 1e-12);
    expectNear(c.elmult(b), vec(ref["elmult"]), 1e-12);
    const auto inverse = c.inverse();
    for (std::size_t i = 0; i < a.size(); ++i) expectNear(inverse[i], vec(ref["inverse"][i]), 1e-12);
    EXPECT_NEAR(c.logdet(), ref["logdet"].get<double>(), 1e-12);
}

TEST(Cholesky, SmallCases) {
    const Cholesky c({{4, 2}, {2, 3}});
    EXPECT_EQ(c.el()[0], (std::vector<double>{2, 0}));
    EXPECT_DOUBLE_EQ(c.el()[1][1], std::sqrt(2.0));
    // The factor has rows {2, 0} and {1, sqrt(2)}, and the determinant is 4 * 3 - 2 * 2 = 8.
    EXPECT_DOUBLE_EQ(c.logdet(), std::log(8.0));
    expectNear(c.solve({2, 1}), std::vector<double>{0.5, 0}, 1e-15);
    const auto inv = c.inverse();
    expectNear(inv[0], std::vector<double>{0.375, -0.25}, 1e-15);
    expectNear(inv[1], std::vector<double>{-0.25, 0.5}, 1e-15);

    const Cholesky identity({{1, 0}, {0, 1}});
    EXPECT_EQ(identity.elmult({3, 4}), (std::vector<double>{3, 4}));
    EXPECT_EQ(identity.elsolve({3, 4}), (std::vector<double>{3, 4}));
    EXPECT_EQ(Cholesky({}).logdet(), 0.0);

    // The second pivot is 1 - 1 = 0, which is still allowed.
    EXPECT_EQ(Cholesky({{1, 1}, {1, 1}}).el()[1][1], 0.0); // semi-definite accepted
    try {
        // Here the second pivot is 1 - 4 = -3, so no real factor exists.
        Cholesky({{1, 2}, {2, 1}});
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.errorCase(), NumericsError::Case::choleskyDecompositionError);
    }
    // Two rows of one entry are not square.
    EXPECT_THROW(Cholesky({{1}, {0}}), NumericsError);
}

/*
 * Checks the matrix routines under the least-squares fitter one at a time: pivoted QR, the vector
 * norm, the damping parameter search, the rotated triangular solve and the covariance. Small cases
 * are compared with values worked out by hand, and random ones with the corresponding routines of
 * cminpack. The helpers chain the way a fit does: factor() runs the QR, and triangularFactor()
 * turns its output into the R that the later routines take. MINPACK counts pivots from 1 and this
 * code from 0, so indices are shifted wherever the two meet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <cminpack.h>

#include "NumericalMethods/fitting/MPFitLinearAlgebra.hpp"

using NumericalMethods::MPFitLinearAlgebra;
using Matrix = MPFitLinearAlgebra::Matrix;

namespace {

// The fixed seed makes a run repeatable with a given standard library. The values may differ
// between libraries, which does no harm because both sides of a comparison get the same matrix.
Matrix randomMatrix(int m, int n, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> uniform(-2, 2);
    Matrix a(m, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) a(i, j) = uniform(engine);
    return a;
}

struct Factored {
    Matrix a;
    std::vector<int> ipvt;
    std::vector<double> rdiag, acnorm;
};

// Takes the matrix by value because the factorisation overwrites it. The column count is read
// before the move, and the vectors start at zero, which the all-zero matrix test relies on when it
// expects rdiag to be {0, 0}.
Factored factor(Matrix a, bool pivot) {
    const auto n = static_cast<size_t>(a.cols());
    Factored f{std::move(a), std::vector<int>(n), std::vector<double>(n), std::vector<double>(n)};
    MPFitLinearAlgebra::factorizeQR(f.a, f.ipvt, f.rdiag, f.acnorm, pivot);
    return f;
}

// R (n × n, pivoted column order) as the fitter builds it from the factorisation.
Matrix triangularFactor(const Factored& f) {
    const auto n = f.a.cols();
    Matrix r = Matrix::Zero(n, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        // Columns of f.a stay in their original places, so column j of R is found through ipvt[j].
        // The diagonal has to come from rdiag, because f.a holds the Householder vector from the
        // diagonal down. For the worked example below, R is -5, -1.4 over 0, √1.04.
        for (Eigen::Index i = 0; i < j; ++i) r(i, j) = f.a(i, f.ipvt[j]);
        r(j, j) = f.rdiag[j];
    }
    return r;
}

} // namespace

TEST(MPFitLinearAlgebra, FactorizeQRWorkedExample) {
    Matrix a(3, 2);
    a << 3, 1, 4, 1, 0, 1;
    // Column 0 is (3, 4, 0) with norm 5, so it goes first and its Householder vector is (3/5 + 1,
    // 4/5, 0) = (1.6, 0.8, 0). Column 1 is (1, 1, 1): its product with that vector is 2.4, and 2.4
    // / 1.6 = 1.5 times the vector is subtracted, leaving (-1.4, -0.2, 1). The part below the
    // first row has norm √(0.04 + 1).
    auto f = factor(a, true);
    EXPECT_EQ(f.ipvt, (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(f.acnorm[0], 5);
    EXPECT_DOUBLE_EQ(f.acnorm[1], std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(f.a(0, 0), 1.6);
    EXPECT_DOUBLE_EQ(f.a(1, 0), 0.8);
    EXPECT_DOUBLE_EQ(f.a(2, 0), 0);
    EXPECT_DOUBLE_EQ(f.rdiag[0], -5);
    EXPECT_NEAR(f.a(0, 1), -1.4, 1e-15);
    EXPECT_NEAR(f.rdiag[1], std::sqrt(1.04), 1e-15);
}

TEST(MPFitLinearAlgebra, FactorizeQREdgeCases) {
    // No rows: nothing written.
    Matrix empty(0, 2);
    std::vector<int> ipvt{7, 7};
    std::vector<double> rdiag{9, 9}, acnorm{9, 9};
    MPFitLinearAlgebra::factorizeQR(empty, ipvt, rdiag, acnorm, true);
    EXPECT_EQ(ipvt, (std::vector<int>{7, 7}));
    EXPECT_EQ(rdiag, (std::vector<double>{9, 9}));

    // Without pivoting the order is kept and rdiag is -ajnorm of the column itself.
    Matrix a(2, 2);
    a << 1, 3, 0, 4;
    auto unpivoted = factor(a, false);
    EXPECT_EQ(unpivoted.ipvt, (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(unpivoted.rdiag[0], -1);

    // Equal largest norms: the lower index wins; the larger column goes first.
    Matrix ties(2, 3);
    ties << 1, 3, 0, 0, 4, 5;
    // The column norms are 1, 5 and 5, so columns 1 and 2 tie and index 1 is taken.
    EXPECT_EQ(factor(ties, true).ipvt[0], 1);

    // All norms zero: no exchange; a zero column leaves its rdiag as it was.
    Matrix zero = Matrix::Zero(3, 2);
    auto z = factor(zero, true);
    EXPECT_EQ(z.ipvt, (std::vector<int>{0, 1}));
    EXPECT_EQ(z.rdiag, (std::vector<double>{0, 0}));

    // m < n: only m steps; rdiag of the columns left over are their downdated norms.
    Matrix wide(1, 3);
    wide << 1, 2, 2;
    auto w = factor(wide, false);
    EXPECT_DOUBLE_EQ(w.rdiag[0], -1);
    EXPECT_DOUBLE_EQ(w.rdiag[1], 2);
    EXPECT_DOUBLE_EQ(w.rdiag[2], 2);
}

TEST(MPFitLinearAlgebra, FactorizeQRAgreesWithMinpack) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        Matrix a = randomMatrix(9, 5, seed);
        a.col(3) *= 1e-3; // make the pivoting matter
        auto f = factor(a, true);
        Matrix reference = a;
        int ipvt[5];
        double rdiag[5], acnorm[5], wa[5];
        qrfac(9, 5, reference.data(), 9, 1, ipvt, 5, rdiag, acnorm, wa);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(f.ipvt[j], ipvt[j] - 1);
            EXPECT_NEAR(f.rdiag[j], rdiag[j], 1e-13);
            EXPECT_NEAR(f.acnorm[j], acnorm[j], 1e-14);
            // qrfac moves its columns while pivoting, so its column j corresponds to our column
            // ipvt[j]. Only the part above the diagonal is compared here; the diagonal was checked
            // through rdiag.
            for (int i = 0; i < j; ++i) EXPECT_NEAR(f.a(i, f.ipvt[j]), reference(i, j), 1e-13);
        }
    }
}

TEST(MPFitLinearAlgebra, EuclideanNorm) {
    const std::vector<double> v{3, 4};
    EXPECT_DOUBLE_EQ(MPFitLinearAlgebra::euclideanNorm(v, true), 5);
    EXPECT_DOUBLE_EQ(MPFitLinearAlgebra::euclideanNorm(v, false), 5);
    EXPECT_EQ(MPFitLinearAlgebra::euclideanNorm(std::vector<double>{}, true), 0);
    EXPECT_EQ(MPFitLinearAlgebra::euclideanNorm(std::vector<double>{0, 0}, false), 0);
    // Squaring 3e200 overflows a double, so the direct sum of squares (true) gives infinity, while
    // the careful form (false) still gets 5e200. At the other end, 3e-200 squared would underflow
    // to zero.
    const std::vector<double> giant{3e200, 4e200};
    EXPECT_TRUE(std::isinf(MPFitLinearAlgebra::euclideanNorm(giant, true)));
    EXPECT_DOUBLE_EQ(MPFitLinearAlgebra::euclideanNorm(giant, false), 5e200);
    const std::vector<double> dwarf{3e-200, 4e-200};
    EXPECT_DOUBLE_EQ(MPFitLinearAlgebra::euclideanNorm(dwarf, false), 5e-200);
}

TEST(MPFitLinearAlgebra, LevenbergMarquardtParameterAgreesWithMinpack) {
    struct Case { double delta, par; };
    const Case cases[] = {{100, 0}, {0.5, 0}, {0.05, 0.3}, {1e-4, 0}};
    for (unsigned seed = 11; seed <= 14; ++seed) {
        auto f = factor(randomMatrix(8, 4, seed), true);
        Matrix r = triangularFactor(f);
        const std::vector<double> diag{1.5, 0.7, 2.0, 1.1};
        const std::vector<double> qtb{0.4, -1.3, 0.8, 0.2};
        std::vector<int> ipvtOne(4);
        for (int j = 0; j < 4; ++j) ipvtOne[j] = f.ipvt[j] + 1;
        for (const auto& c : cases) {
            // The call writes into its matrix, so each case starts from a fresh copy of R, and so
            // does the reference.
            Matrix ours = r;
            std::vector<double> x, sdiag;
            const double par = MPFitLinearAlgebra::levenbergMarquardtParameter(ours, f.ipvt, diag, qtb, c.delta,
                                                                               c.par, x, sdiag, true);
            Matrix reference = r;
            double refPar = c.par, refX[4], refSdiag[4], wa1[4], wa2[4];
            lmpar(4, reference.data(), 4, ipvtOne.data(), diag.data(), qtb.data(), c.delta, &refPar, refX, refSdiag,
                  wa1, wa2);
            // The tolerance is relative for values above 1 and absolute below, so a parameter of
            // zero can be compared too.
            EXPECT_NEAR(par, refPar, 1e-12 * std::max(1.0, refPar)) << "delta " << c.delta;
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], refX[j], 1e-12 * std::max(1.0, std::fabs(refX[j])));
            // The upper triangle (with its diagonal) of R survives for the covariance.
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i <= j; ++i) EXPECT_EQ(ours(i, j), r(i, j));
        }
    }
}

TEST(MPFitLinearAlgebra, LongGaussNewtonStepNeedsNoDamping) {
    Matrix r(2, 2);
    r << 2, 0, 0, 2;
    std::vector<double> x, sdiag;
    const double par = MPFitLinearAlgebra::levenbergMarquardtParameter(r, {0, 1}, {1, 1}, {2, 0}, 1.05, 0.7, x,
                                                                       sdiag, true);
    EXPECT_EQ(par, 0);
    EXPECT_EQ(x, (std::vector<double>{1, 0}));
}

TEST(MPFitLinearAlgebra, RankDeficientFactorIsSolvedOnItsRange) {
    // The second diagonal element is below 2^-52 of the first: treated as singular.
    Matrix r(2, 2);
    r << 1, 0.5, 0, 1e-17;
    std::vector<double> x, sdiag;
    // Dividing by the tiny diagonal would make x[1] about 3e16. It is set to 0 instead, and x[0]
    // is then 0.1 / 1.
    MPFitLinearAlgebra::levenbergMarquardtParameter(r, {0, 1}, {1, 1}, {0.1, 0.3}, 10, 0, x, sdiag, true);
    EXPECT_DOUBLE_EQ(x[0], 0.1);
    EXPECT_EQ(x[1], 0);
}

TEST(MPFitLinearAlgebra, QrSolveHandlesZeroScaling) {
    Matrix r(2, 2);
    r << 2, 1, 0, 3;
    std::vector<double> x, sdiag;
    // D = 0: no rotations, the plain triangular solve of R x = qtb.
    MPFitLinearAlgebra::qrSolve(r, {0, 1}, {0, 0}, {4, 6}, x, sdiag);
    EXPECT_EQ(sdiag, (std::vector<double>{2, 3}));
    // Back substitution runs from the last row: 6 / 3 = 2, then (4 - 1·2) / 2 = 1.
    EXPECT_DOUBLE_EQ(x[1], 2);
    EXPECT_DOUBLE_EQ(x[0], 1);
    // A zero rotated diagonal ends the back substitution: later components are 0.
    Matrix singular(2, 2);
    singular << 2, 1, 0, 0;
    MPFitLinearAlgebra::qrSolve(singular, {0, 1}, {0, 0}, {4, 6}, x, sdiag);
    EXPECT_EQ(sdiag[1], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_DOUBLE_EQ(x[0], 2);
}

TEST(MPFitLinearAlgebra, CovarianceFromTriangularFactor) {
    Matrix r(2, 2);
    r << 2, 1, 0, 4;
    auto cv = MPFitLinearAlgebra::computeCovarianceMatrix(r, {0, 1}, 1e-14);
    ASSERT_TRUE(cv);
    // RᵀR is 4, 2 over 2, 17 with determinant 64, so its inverse is 17, -2 over -2, 4, divided by
    // 64. A matrix that is not square, as in the last check of this group, yields no result.
    EXPECT_DOUBLE_EQ((*cv)(0, 0), 0.265625);
    EXPECT_DOUBLE_EQ((*cv)(0, 1), -0.03125);
    EXPECT_DOUBLE_EQ((*cv)(1, 0), -0.03125);
    EXPECT_DOUBLE_EQ((*cv)(1, 1), 0.0625);
    EXPECT_FALSE(MPFitLinearAlgebra::computeCovarianceMatrix(Matrix(2, 3), {}, 1e-14));

    // Against MINPACK's covar on a pivoted factor.
    auto f = factor(randomMatrix(7, 4, 3), true);
    Matrix t = triangularFactor(f);
    auto ours = MPFitLinearAlgebra::computeCovarianceMatrix(t, f.ipvt, 1e-14);
    std::vector<int> ipvtOne(4);
    for (int j = 0; j < 4; ++j) ipvtOne[j] = f.ipvt[j] + 1;
    Matrix reference = t;
    double wa[4];
    covar(4, reference.data(), 4, ipvtOne.data(), 1e-14, wa);
    ASSERT_TRUE(ours);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR((*ours)(i, j), reference(i, j), 1e-12);
}

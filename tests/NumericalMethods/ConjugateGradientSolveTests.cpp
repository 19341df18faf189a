/*
 * Solves a symmetric tridiagonal system of 30 unknowns by conjugate gradients, with and without a
 * preconditioner, and compares with a stored solution. The solver sees the matrix only through an
 * operator, and a progress callback counts its iterations, which is how the tests observe when it
 * stops.
 */
#include "NumericalMethods/linear/ConjugateGradientSolve.hpp"

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

namespace {
struct Tridiagonal {
    SparseMatrix matrix;
    // The returned operator keeps a pointer to this object, so the system must outlive each solve
    // that uses it. The second flag is ignored.
    LinearOperator op() const {
        return [this](bool accumulate, bool, std::span<const double> x, std::span<double> y) {
            matrix.multiply(x, y, accumulate);
        };
    }
};

Tridiagonal referenceSystem() {
    // Only the diagonal and the one below it are stored; the symmetric kind supplies the upper
    // half when multiplying.
    const auto& ref = reference()["conjugateGradient"];
    return {SparseMatrix::bandedFromDiagonals({vec(ref["offDiagonal"]), vec(ref["diagonal"])}, {-1, 0}, 30, 30,
                                              SparseKind::symmetric, SparseTriangle::lower)};
}
} // namespace

TEST(ConjugateGradientSolve, MatchesNumpySolve) {
    const auto& ref = reference()["conjugateGradient"];
    const auto system = referenceSystem();
    const SparseVector b(vec(ref["b"]));
    int calls = 0;
    const auto progress = [&](const std::vector<double>& x) {
        ++calls;
        EXPECT_EQ(x.size(), 30u);
    };
    const auto plain = conjugateGradientSolve(b, {}, 200, std::nullopt, progress, 1e-12, system.op());
    expectNear(std::vector<double>(plain.values().begin(), plain.values().end()), vec(ref["x"]), 1e-10);
    EXPECT_GT(calls, 0);
    // In exact arithmetic 30 unknowns need at most 30 steps; one more is allowed for rounding.
    EXPECT_LE(calls, 31);
    // The diagonal matrix serves as preconditioner. It may change the path but not the solution.
    const auto jacobi = conjugateGradientSolve(b, {}, 200, SparseMatrix::diagonal(vec(ref["diagonal"])), nullptr,
                                               1e-12, system.op());
    expectNear(std::vector<double>(jacobi.values().begin(), jacobi.values().end()), vec(ref["x"]), 1e-10);
}

TEST(ConjugateGradientSolve, StartsAndStops) {
    const auto& ref = reference()["conjugateGradient"];
    const auto system = referenceSystem();
    int calls = 0;
    const auto count = [&](const std::vector<double>&) { ++calls; };
    // A start that already solves the system ends after one iteration.
    conjugateGradientSolve(SparseVector(vec(ref["b"])), vec(ref["x"]), 50, std::nullopt, count, 1e-6, system.op());
    EXPECT_EQ(calls, 1);
    // A zero right-hand side: the step reports convergence at once.
    calls = 0;
    const auto zero = conjugateGradientSolve(SparseVector(30L), {}, 50, std::nullopt, count, 1e-6, system.op());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(zero.norm(), 0.0);
    // No iteration at all: the start is the result.
    calls = 0;
    const auto none = conjugateGradientSolve(SparseVector(vec(ref["b"])), {}, 0, std::nullopt, count, 1e-6, system.op());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(none.norm(), 0.0);
    // A start vector is either empty or as long as the right-hand side; two values against 30 are
    // refused.
    EXPECT_THROW(conjugateGradientSolve(SparseVector(vec(ref["b"])), {1, 2}, 5, std::nullopt, nullptr, 1e-6, system.op()),
                 NumericsError);
}

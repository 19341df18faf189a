#pragma once
// L1-penalised (lasso) linear quantile regression, solved as a bounded linear
// program by the Frisch-Newton primal-dual interior-point method with a
// Mehrotra-type corrector. Besides coefficients and residuals it reports the
// generalised approximate cross-validation score (GACV) and the Schwarz
// information criterion (SIC) with which the constrained-spline background
// chooses its penalty. Its progress lines go to the log at debug level
// (Diagnostics.hpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace NumericalMethods {

struct LassoResult {
    std::vector<double> coefficients; // empty when the solver stopped at a failed factorisation
    std::vector<double> residuals;
    double tau = 0;
    double lambda = 0;
    // Both are absent when the fit interpolates every observation (no degrees of
    // freedom left: g/(n − df) has no value). sic is −∞ for another fit of zero
    // fidelity (zero observations do not count as interpolated) and absent for
    // a negative fidelity.
    std::optional<double> gacv;
    std::optional<double> sic;
    std::array<int64_t, 3> iterations{}; // interior-point iterations, corrector steps, rows of the program
};

// The dual solution of: minimise c·x subject to Aᵀx = b and 0 ≤ x ≤ u (A has N
// rows of p values), from the interior start x, by the Frisch-Newton method.
struct FrischNewtonSolution {
    std::vector<double> y;               // p values; empty after a failed factorisation
    std::array<int64_t, 3> counters{};   // iterations, corrector steps, N
    int info = 0;                        // 0, or the order of the leading minor that is not positive definite
};
FrischNewtonSolution frischNewton(const std::vector<std::vector<double>>& a, const std::vector<double>& c,
                                  const std::vector<double>& b, const std::vector<double>& u,
                                  const std::vector<double>& x, int maxIterations, double beta, double eps);

// Quantile tau of y regressed on the columns of x (n rows of p values; column
// 0 is not penalised) with penalty lambda, step factor beta (slightly below 1)
// and tolerance eps. Throws NumericsError.invalidArgument ("x and y don't
// match n") when the row counts differ, and for empty input or ragged rows.
// Prints "info: …", "#: … gap: …" and "g: … df: … gacv: … sic: …" (an absent
// criterion as "none").
LassoResult lasso(const std::vector<std::vector<double>>& x, const std::vector<double>& y, double tau, double lambda,
                  double beta, double eps);

// A criterion as the fits print it: its shortest decimal form, or "none" when absent.
std::string describeCriterion(const std::optional<double>& criterion);

} // namespace NumericalMethods

#pragma once
// L1-penalised (lasso) linear quantile regression, solved as a bounded linear
// program by the Frisch-Newton primal-dual interior-point method with a
// Mehrotra-type corrector. Besides coefficients and residuals it reports the
// generalised approximate cross-validation score (GACV) and the Schwarz
// information criterion (SIC) with which the constrained-spline background
// chooses its penalty. Diagnostic lines go to standard output.

#include <array>
#include <cstdint>
#include <vector>

namespace NumericalMethods {

struct LassoResult {
    std::vector<double> coefficients; // empty when the solver stopped at a failed factorisation
    std::vector<double> residuals;
    double tau = 0;
    double lambda = 0;
    double gacv = 0;
    double sic = 0;
    std::array<int64_t, 3> iterations{}; // interior-point iterations, corrector steps, rows of the program
};

// Quantile tau of y regressed on the columns of x (n rows of p values; column
// 0 is not penalised) with penalty lambda, step factor beta (slightly below 1)
// and tolerance eps. Throws NumericsError.invalidArgument ("x and y don't
// match n") when the row counts differ, and for empty input or ragged rows.
LassoResult lasso(const std::vector<std::vector<double>>& x, const std::vector<double>& y, double tau, double lambda,
                  double beta, double eps);

} // namespace NumericalMethods

#pragma once
// Lasso-penalised linear quantile regression, solved as a bounded linear
// program by the Frisch–Newton primal–dual interior-point method with a
// Mehrotra-type corrector; reports the GACV and SIC criteria for choosing the
// penalty. The constrained-spline background sweeps its penalty with it.

#include <cstdint>
#include <vector>

namespace NumericalMethods {

struct LassoResult {
    std::vector<double> coefficients; // empty when the normal matrix could not be factorised
    std::vector<double> residuals;
    double tau = 0;
    double lambda = 0;
    double gacv = 0;
    double sic = 0;
    std::vector<int64_t> iterations; // interior-point iterations, corrector steps, rows of the program
};

struct FrischNewtonResult {
    std::vector<double> y; // the dual solution; empty after a failed factorisation
    std::vector<int64_t> counters;
    int info = 0;
};

// Fits y on the columns of x (column 0 unpenalised) at quantile tau with penalty
// lambda; prints its diagnostic lines. Throws NumericsError.invalidArgument with
// "x and y don't match n" for different lengths, and for empty input or ragged rows.
LassoResult lasso(const std::vector<std::vector<double>>& x, const std::vector<double>& y, double tau,
                  double lambda, double beta, double eps);

// Minimises c·x subject to Aᵀx = b, 0 ≤ x ≤ u, from the start x (A given by rows).
FrischNewtonResult frischNewton(const std::vector<std::vector<double>>& a, const std::vector<double>& c,
                                const std::vector<double>& b, const std::vector<double>& u, std::vector<double> x,
                                int maxIterations, double beta, double eps);

} // namespace NumericalMethods

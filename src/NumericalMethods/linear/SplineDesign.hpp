#pragma once
// The truncated-power spline basis on [0, 1] of the constrained-spline
// background: one design row per sample, plus the interior knot positions.

#include <vector>

namespace NumericalMethods {

struct SplineDesign {
    std::vector<double> knots;
    std::vector<std::vector<double>> rows;
};

// Row i = [1, x, …, x^p, (x − κ_1)_+^p, …, (x − κ_K)_+^p] with x = i/(count − 1)
// and κ_k = k/(K + 1). Throws NumericsError.invalidArgument for a degree below
// 2, no knots or a single sample; count 0 gives the knots and no rows.
SplineDesign splineDesign(long count, int degree, int knots);

// Runs the lasso quantile regression over the spline design of data for the
// penalties 1e-10 … 1 and logs "lambda: … gacv: … sic: …" for each at debug level; returns [0].
std::vector<double> sweepSplinePenalty(const std::vector<float>& data, int degree, int knots, double tau,
                                       double weight);

} // namespace NumericalMethods

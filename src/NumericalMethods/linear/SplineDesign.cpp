/*
 * Turns a sample count into a spline design matrix and tries a lasso fit on it over a range of
 * penalties. The sweep builds the design once, since it does not depend on the penalty, and refits
 * the same data for each one; the fits themselves are dropped after their criteria are logged.
 */
#include "NumericalMethods/linear/SplineDesign.hpp"

#include <cmath>

#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/Lasso.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

SplineDesign splineDesign(long count, int degree, int knots) {
    // A single sample would make the divisor count - 1 zero; an empty count never reaches that
    // division.
    if (degree < 2 || knots < 1 || count == 1 || count < 0)
        throw NumericsError::invalidArgument("splineDesign: needs a degree of at least 2, at least one knot and "
                                             "no single sample");
    SplineDesign design;
    for (int k = 1; k <= knots; ++k) design.knots.push_back(static_cast<double>(k) / (knots + 1));
    design.rows.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count - 1);
        std::vector<double> row;
        row.reserve(static_cast<std::size_t>(degree + 1 + knots));
        for (int p = 0; p <= degree; ++p) row.push_back(std::pow(x, p));
        // With degree 2, one knot at 0.5 and five samples, sample 3 has x = 0.75 and the row {1,
        // 0.75, 0.5625, 0.0625}.
        for (double kappa : design.knots) row.push_back(x >= kappa ? std::pow(x - kappa, degree) : 0.0);
        design.rows.push_back(std::move(row));
    }
    return design;
}

std::vector<double> sweepSplinePenalty(const std::vector<float>& data, int degree, int knots, double tau,
                                       double weight) {
    const auto design = splineDesign(static_cast<long>(data.size()), degree, knots);
    const std::vector<double> y(data.begin(), data.end());
    for (int e = -10; e <= 0; ++e) {
        const double lambda = std::pow(10.0, e);
        const auto fit = lasso(design.rows, y, tau, lambda, weight, 1e-6);
        detail::diagnostic("lambda: {} gacv: {} sic: {}", doubleDescription(lambda), describeCriterion(fit.gacv),
                           describeCriterion(fit.sic));
    }
    return {0};
}

} // namespace NumericalMethods

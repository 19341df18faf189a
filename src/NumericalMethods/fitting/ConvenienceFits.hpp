#pragma once
// Ready-made least-squares fits of common curve shapes over `MPFit`: a
// Gaussian peak with an optional constant, linear or quadratic background, a
// power law (a straight line on log-log axes) and a log-normal peak, with
// their model functions (to draw the fitted curves) and the mean, variance and
// mode of a fitted log-normal. Each fit starts every parameter free at the
// caller's start value and fits with factor 100, at most 200 iterations and
// tolerances 1e-10. Failures are MPFitError.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "NumericalMethods/fitting/MPFitResult.hpp"

namespace NumericalMethods {

using ExternalParameters = std::optional<std::vector<double>>;

// a = [height, centre, sigma] plus 0 to 3 background terms (constant, linear,
// quadratic): 3 to 6 start values.
MPFitResult gaussFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& errors,
                     const std::vector<double>& a, bool verbose);
std::pair<std::vector<float>, std::vector<float>> gaussFit(const std::vector<float>& x, const std::vector<float>& y,
                                                           const std::vector<float>& errors,
                                                           const std::vector<float>& a, bool verbose);
// a0·x^a1: exactly 2 start values.
MPFitResult logLogFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& errors,
                      const std::vector<double>& a, bool verbose);
std::pair<std::vector<float>, std::vector<float>> logLogFit(const std::vector<float>& x, const std::vector<float>& y,
                                                            const std::vector<float>& errors,
                                                            const std::vector<float>& a, bool verbose);
// (a0/x)·exp(-½((ln x - a1)/a2)²): 3 or more start values (the model uses the first three).
MPFitResult logNormalFit(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& errors, const std::vector<double>& a, bool verbose);

// Model values per abscissa; the external parameters are ignored.
std::vector<double> gaussModel(const std::vector<double>& x, const std::vector<double>& a,
                               const ExternalParameters& external = std::nullopt);
std::vector<float> gaussModel(const std::vector<float>& x, const std::vector<float>& a);
std::vector<double> logLogModel(const std::vector<double>& x, const std::vector<double>& a,
                                const ExternalParameters& external = std::nullopt);
std::vector<float> logLogModel(const std::vector<float>& x, const std::vector<float>& a);
std::vector<double> logNormalModel(const std::vector<double>& x, const std::vector<double>& a,
                                   const ExternalParameters& external = std::nullopt);
std::vector<float> logNormalModel(const std::vector<float>& x, const std::vector<float>& a);

// [mean, error], [variance, error], [mode, error] of a log-normal fitted with
// parameters p (μ = p[1], σ = p[2]) and their errors e, the errors propagated
// to first order; nothing when either list has fewer than three values.
std::optional<std::array<std::array<double, 2>, 3>> logNormalStatistics(const std::vector<double>& p,
                                                                        const std::vector<double>& e);
std::optional<std::array<std::array<float, 2>, 3>> logNormalStatistics(const std::vector<float>& p,
                                                                       const std::vector<float>& e);
// Computed in 64 bits, returned in 32.
std::optional<std::array<std::array<float, 2>, 3>> logNormalStatisticsSingle(const std::vector<double>& p,
                                                                             const std::vector<double>& e);

} // namespace NumericalMethods

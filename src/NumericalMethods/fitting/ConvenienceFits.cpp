/*
 * Fits Gaussian, power-law and log-normal curves with the Levenberg-Marquardt fitter and derives
 * statistics from log-normal parameters. Each curve is one template that serves both the double
 * model given to the fitter and a float version for direct evaluation. A fit first checks the
 * number of start values, then passes through runFit; the float fits widen their input, fit in
 * double and narrow the result. The statistics functions take the fitted parameters and their
 * errors and do not run a fit themselves.
 */
#include "NumericalMethods/fitting/ConvenienceFits.hpp"

#include <cmath>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// Each element of a becomes the start value of one parameter, with no other setting given. Weights
// and external parameters are left out, the progress unit count is 1, and the three tolerances
// (ftol, xtol, gtol) are all 1e-10.
MPFitResult runFit(MPFit::ModelFunction model, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& errors, const std::vector<double>& a, bool verbose) {
    MPFit fitter(std::move(model));
    MPFit::ParameterList parameters;
    for (double value : a) parameters.push_back(ParameterInfo::make({.value = value}));
    return fitter.fitData(x, y, errors, std::nullopt, parameters, std::nullopt, verbose, 1, 1e-10, 1e-10, 1e-10);
}

// Takes two texts because the logged and the thrown wording can differ; a null category skips the
// log. Since it never returns, callers can go on as if their check had passed.
[[noreturn]] void refuse(const char* category, const std::string& logged, const std::string& message) {
    if (category) Support::logger(category)->error("{}", logged);
    throw MPFitError(MPFitError::Case::failedImproperInputParameters, message);
}

template <typename To, typename From>
std::vector<To> convert(const std::vector<From>& values) {
    return std::vector<To>(values.begin(), values.end());
}

// The elements of a are height, centre and width, then the constant, linear and quadratic
// background terms as far as they are present. The width must not be zero, as it is a divisor. Any
// count outside 3 to 6 gives an empty result. With a = 2, 5, 1, 1, 0.5 and x = 5 the exponential
// is 1, so the value is 0.5 * 5 + (1 + 2) = 5.5.
template <typename T>
std::vector<T> gaussValues(const std::vector<T>& x, const std::vector<T>& a) {
    const size_t count = a.size();
    if (x.empty() || count < 3 || count > 6) return {};
    std::vector<T> values(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const T z = (x[i] - a[1]) / a[2];
        const T g = std::exp(z * z * T(-0.5));
        switch (count) {
        case 3: values[i] = a[0] * g; break;
        case 4: values[i] = a[3] + a[0] * g; break;
        case 5: values[i] = a[4] * x[i] + (a[3] + a[0] * g); break;
        default: values[i] = a[3] + a[4] * x[i] + a[5] * x[i] * x[i] + a[0] * g; break;
        }
    }
    return values;
}

// A power law, which is a straight line of slope a[1] on log-log axes: a = 3, 2 gives 12 at x = 2.
// Elements after the second are ignored. A negative x with a fractional exponent yields NaN.
template <typename T>
std::vector<T> logLogValues(const std::vector<T>& x, const std::vector<T>& a) {
    if (x.empty() || a.size() < 2) return {};
    std::vector<T> values(x.size());
    for (size_t i = 0; i < x.size(); ++i) values[i] = a[0] * std::pow(x[i], a[1]);
    return values;
}

// Here a[1] and a[2] are the mean and standard deviation of ln x, so x must be positive and a[2]
// non-zero. a[0] is a scale and not the area, which is a[0] * a[2] * sqrt(2π) for positive a[2].
// The division by x moves the peak from exp(a[1]) down to exp(a[1] - a[2]²), the mode that
// statistics reports.
template <typename T>
std::vector<T> logNormalValues(const std::vector<T>& x, const std::vector<T>& a) {
    if (x.empty() || a.size() < 3) return {};
    std::vector<T> values(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const T z = (std::log(x[i]) - a[1]) / a[2];
        values[i] = (a[0] / x[i]) * std::exp(T(-0.5) * z * z);
    }
    return values;
}

// Returns value and error pairs in the order mean, variance, mode. The scale p[0] is not read,
// since it changes none of the three. For μ = 0 and σ = 1 the mean is about 1.649, the variance
// 4.671 and the mode 0.368.
template <typename T>
std::optional<std::array<std::array<T, 2>, 3>> statistics(const std::vector<T>& p, const std::vector<T>& e) {
    if (p.size() < 3 || e.size() < 3) return std::nullopt;
    const T mu = p[1], sigma = p[2], eMu = e[1], eSigma = e[2];
    const T s2 = sigma * sigma;
    const T mean = std::exp(mu + s2 * T(0.5));
    const T growth = std::exp(s2) - 1;
    const T variance = std::exp(2 * mu + s2) * growth;
    const T mode = std::exp(mu - s2);
    // First-order propagation of independent errors of μ and σ.
    const T meanError = mean * std::sqrt(eMu * eMu + (sigma * eSigma) * (sigma * eSigma));
    // The product rule on exp(2μ + σ²) * (exp(σ²) - 1): the first term differentiates the left
    // factor, the second the right. By μ the derivative is simply 2 * variance, used in the next
    // step.
    const T dVarianceDSigma = 2 * sigma * variance + 2 * sigma * std::exp(2 * mu + 2 * s2);
    const T varianceError =
        std::sqrt((2 * variance * eMu) * (2 * variance * eMu) + (dVarianceDSigma * eSigma) * (dVarianceDSigma * eSigma));
    // The derivative of the mode by σ is -2σ * mode; its sign vanishes in the square.
    const T modeError = mode * std::sqrt(eMu * eMu + (2 * sigma * eSigma) * (2 * sigma * eSigma));
    return std::array<std::array<T, 2>, 3>{{{mean, meanError}, {variance, varianceError}, {mode, modeError}}};
}

} // namespace

std::vector<double> gaussModel(const std::vector<double>& x, const std::vector<double>& a, const ExternalParameters&) {
    return gaussValues(x, a);
}
std::vector<float> gaussModel(const std::vector<float>& x, const std::vector<float>& a) { return gaussValues(x, a); }
std::vector<double> logLogModel(const std::vector<double>& x, const std::vector<double>& a,
                                const ExternalParameters&) {
    return logLogValues(x, a);
}
std::vector<float> logLogModel(const std::vector<float>& x, const std::vector<float>& a) { return logLogValues(x, a); }
std::vector<double> logNormalModel(const std::vector<double>& x, const std::vector<double>& a,
                                   const ExternalParameters&) {
    return logNormalValues(x, a);
}
std::vector<float> logNormalModel(const std::vector<float>& x, const std::vector<float>& a) {
    return logNormalValues(x, a);
}

MPFitResult gaussFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& errors,
                     const std::vector<double>& a, bool verbose) {
    if (a.size() < 3) refuse("NumericalMethods.GaussFit", "a needs to have 3 or more elements!",
                             "a needs to have 3 or more elements!");
    // The model has values for at most six parameters (a quadratic background).
    if (a.size() > 6) refuse("NumericalMethods.GaussFit", "a can have at most 6 elements!",
                             "a can have at most 6 elements!");
    // The size checks stand outside this block, so a refused input is logged once, with its own
    // text. A fitter error is logged here and then rethrown unchanged.
    try {
        return runFit([](const std::vector<double>& xs, const std::vector<double>& p,
                         const ExternalParameters& e) { return gaussModel(xs, p, e); },
                      x, y, errors, a, verbose);
    } catch (const MPFitError&) {
        Support::namedLogger<"NumericalMethods.GaussFit">()->error("MPFit failed");
        throw;
    }
}

std::pair<std::vector<float>, std::vector<float>> gaussFit(const std::vector<float>& x, const std::vector<float>& y,
                                                           const std::vector<float>& errors,
                                                           const std::vector<float>& a, bool verbose) {
    // Going through the double overload gives float callers the same size checks and log lines.
    const auto result = gaussFit(convert<double>(x), convert<double>(y), convert<double>(errors), convert<double>(a),
                                 verbose);
    return {convert<float>(result.parameters), convert<float>(result.parameterErrors)};
}

MPFitResult logLogFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& errors,
                      const std::vector<double>& a, bool verbose) {
    // Exactly two are required although the model tolerates more: a third parameter would have no
    // influence on the curve.
    if (a.size() != 2)
        refuse("NumericalMethods.LogLogFit", "a needs to 2 elements!", "logLogFit(): a needs to 2 elements!");
    try {
        return runFit([](const std::vector<double>& xs, const std::vector<double>& p,
                         const ExternalParameters& e) { return logLogModel(xs, p, e); },
                      x, y, errors, a, verbose);
    } catch (const MPFitError&) {
        Support::namedLogger<"NumericalMethods.LogLogFit">()->error("MPFit failed");
        throw;
    }
}

std::pair<std::vector<float>, std::vector<float>> logLogFit(const std::vector<float>& x, const std::vector<float>& y,
                                                            const std::vector<float>& errors,
                                                            const std::vector<float>& a, bool verbose) {
    if (a.size() != 2)
        refuse("NumericalMethods.LogLogFit", "a needs to 2 elements!", "logLogFit(): a needs to 2 elements!");
    // Calls runFit directly, so an error of the fitter passes to the caller without the log line
    // of the double overload.
    const auto result = runFit([](const std::vector<double>& xs, const std::vector<double>& p,
                                  const ExternalParameters& e) { return logLogModel(xs, p, e); },
                               convert<double>(x), convert<double>(y), convert<double>(errors), convert<double>(a),
                               verbose);
    return {convert<float>(result.parameters), convert<float>(result.parameterErrors)};
}

MPFitResult logNormalFit(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& errors, const std::vector<double>& a, bool verbose) {
    // The null category means that this refusal is only thrown and not logged.
    if (a.size() < 3) refuse(nullptr, "", "logNormalFit: Need 3 input parameters");
    return runFit([](const std::vector<double>& xs, const std::vector<double>& p,
                     const ExternalParameters& e) { return logNormalModel(xs, p, e); },
                  x, y, errors, a, verbose);
}

std::optional<std::array<std::array<double, 2>, 3>> logNormalStatistics(const std::vector<double>& p,
                                                                        const std::vector<double>& e) {
    return statistics(p, e);
}

std::optional<std::array<std::array<float, 2>, 3>> logNormalStatistics(const std::vector<float>& p,
                                                                       const std::vector<float>& e) {
    return statistics(p, e);
}

// Does all arithmetic in double and rounds only the six results, whereas the float overload
// computes in float throughout and so carries rounding through the exponentials.
std::optional<std::array<std::array<float, 2>, 3>> logNormalStatisticsSingle(const std::vector<double>& p,
                                                                             const std::vector<double>& e) {
    const auto wide = statistics(p, e);
    if (!wide) return std::nullopt;
    std::array<std::array<float, 2>, 3> narrow{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 2; ++j) narrow[i][j] = static_cast<float>((*wide)[i][j]);
    return narrow;
}

} // namespace NumericalMethods

// Gaussian, Fraser-Suzuki and Poisson line profiles.
#include <cmath>
#include <stdexcept>

#include "NumericalMethods/profiles/ErrorFunctions.hpp"
#include "NumericalMethods/profiles/FraserSuzuki.hpp"
#include "NumericalMethods/profiles/Gaussian.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/profiles/Poisson.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"

namespace NumericalMethods {

namespace {

constexpr double ln2 = 0.6931471805599453;
// √(2·ln 2), the distance from the centre to half height for sigma = 1; not √2·ln 2.
constexpr double sqrt2ln2 = 1.1774100225154747;
constexpr double sqrt2 = 1.4142135623730951;
constexpr double sqrt2pi = 2.5066282746310002;
constexpr double sqrtPiOverLn2 = 2.1289340388624525;

// Runs before the callers index [0] and [1] unchecked; further elements are ignored.
void requireValueWithError(const std::vector<double>& v) {
    if (v.size() < 2) throw NumericsError::invalidArgument("a value with error needs two elements");
}

} // namespace

std::vector<double> Gaussian::profile(const std::vector<double>& times, double mu, double sigma) {
    // Scale and shift are computed once, so z is (t - mu)/(sigma·√2) and exp(-z²) is the same
    // Gaussian as in value(), apart from rounding. Sigma must not be zero.
    const double scale = 1 / (sigma * sqrt2);
    const double shift = -mu / (sigma * sqrt2);
    std::vector<double> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        const double z = times[i] * scale + shift;
        values[i] = std::exp(-(z * z));
    }
    return values;
}

double Gaussian::value(double t, double mu, double sigma) {
    const double z = (t - mu) / sigma;
    return std::exp(-0.5 * z * z);
}

std::array<double, 2> Gaussian::halfMaximumTimes(double mu, double sigma) {
    return {mu - sqrt2ln2 * sigma, mu + sqrt2ln2 * sigma};
}

std::array<double, 2> Gaussian::area(const std::vector<double>& amplitude, const std::vector<double>& sigma) {
    requireValueWithError(amplitude);
    requireValueWithError(sigma);
    const double a = amplitude[0] * sigma[0] * sqrt2pi;
    // Relative errors add in quadrature, which treats amplitude and sigma as independent; both
    // values must be non-zero. With amplitude [2, 0.06] and sigma [1, 0.04] the ratios 0.03 and
    // 0.04 give 0.05, so the area 5.013 has the error 0.251.
    const double rs = sigma[1] / sigma[0], ra = amplitude[1] / amplitude[0];
    return {a, a * std::sqrt(rs * rs + ra * ra)};
}

double FraserSuzuki::value(double t, double t0, double width, double asymmetry, double height) {
    // At and left of this point the logarithm's argument is zero or negative, so the cut has to
    // come first.
    if (t <= t0 - width / (2 * asymmetry)) return 0;
    // l is 0 at t0, giving the full height, and ±1 at the half-maximum times, where exp(-ln 2) =
    // 1/2.
    const double l = std::log(1 + 2 * asymmetry * (t - t0) / width) / asymmetry;
    const double f = std::exp(-ln2 * l * l);
    return height == 1 ? f : f * height;
}

std::vector<double> FraserSuzuki::profile(const std::vector<double>& times, double t0, double width,
                                          double asymmetry, double height) {
    std::vector<double> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) values[i] = value(times[i], t0, width, asymmetry, height);
    return values;
}

std::array<double, 2> FraserSuzuki::area(const std::vector<double>& width, const std::vector<double>& asymmetry,
                                         const std::vector<double>& height) {
    requireValueWithError(width);
    requireValueWithError(asymmetry);
    requireValueWithError(height);
    const double w = width[0], a = asymmetry[0], h = height[0];
    const double x = a * a / (4 * ln2);
    const double area = (h * w / 2) * sqrtPiOverLn2 * std::exp(x);
    // The asymmetry acts through exp(a²/(4·ln 2)), so its share is the derivative of ln(area),
    // 2x/a, times its error, not a plain ratio like the other two.
    const double rh = height[1] / h, rw = width[1] / w, ra = 2 * x * asymmetry[1] / a;
    return {area, area * std::sqrt(rh * rh + rw * rw + ra * ra)};
}

// Solves l = -1 and l = +1 in value() for t, so no search is needed. For t0 = 10, width 2 and
// asymmetry 0.5 the times are 9.213 and 11.297. They lie width·sinh(a)/a apart, which tends to the
// width as a goes to 0.
std::array<double, 2> FraserSuzuki::halfMaximumTimes(double t0, double width, double asymmetry) {
    const double a = asymmetry, w = width;
    return {(std::exp(-a) * w + 2 * a * t0 - w) / (2 * a), (std::exp(a) * w + 2 * a * t0 - w) / (2 * a)};
}

double Poisson::value(double t, double t0, double k, double amplitude) {
    if (t < 0 || k <= 1) return 0;
    const double x = t / t0;
    // The exponent is 0 at t = t0, so the peak is exactly the amplitude. At t = 0 the logarithm is
    // -infinity and, with k > 1 and positive t0, the result is 0.
    const double p = std::exp((1 - k) * (x - std::log(x) - 1));
    return amplitude == 1 ? p : amplitude * p;
}

std::vector<double> Poisson::profile(const std::vector<double>& times, double t0, double k, double amplitude) {
    std::vector<double> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) values[i] = value(times[i], t0, k, amplitude);
    return values;
}

std::array<double, 2> Poisson::area(const std::vector<double>& amplitude, const std::vector<double>& k,
                                    const std::vector<double>& t0) {
    requireValueWithError(amplitude);
    requireValueWithError(k);
    requireValueWithError(t0);
    const double a = amplitude[0], kk = k[0], t = t0[0];
    const double gamma = std::exp(SpecialFunctions::logGamma(kk));
    const double area = a * t * gamma * std::exp(kk - 1) * std::pow(kk - 1, -kk);
    // Derivative of ln(area) with respect to k, so it multiplies the error of k directly without
    // dividing by k. It needs k > 1. For k = 2 it is 1 - 0 - 2 + 0.4228 = -0.5772, and the area is
    // e·amplitude·t0.
    const double d = 1 - std::log(kk - 1) - kk / (kk - 1) + ErrorFunctions::digamma(kk);
    const double rt = t0[1] / t, ra = amplitude[1] / a, rk = d * k[1];
    return {area, area * std::sqrt(rt * rt + ra * ra + rk * rk)};
}

std::optional<std::array<double, 2>> Poisson::halfMaximumTimes(double t0, double k, double tolerance) {
    const RootParameters params = std::vector<double>{t0, k};
    // The profile rises from 0 to its peak over 0 to t0 and falls beyond, so each side is searched
    // separately for its one half-height crossing. For k = 2 the upper limit is 20·t0, where the
    // profile is about 1e-7 of the peak.
    const auto low = zbrentPoissonHalfMaximum(params, 0, t0, tolerance);
    if (!low) return std::nullopt;
    const auto high = zbrentPoissonHalfMaximum(params, t0, 10 * k * t0, tolerance);
    if (!high) return std::nullopt;
    return std::array<double, 2>{*low, *high};
}

} // namespace NumericalMethods

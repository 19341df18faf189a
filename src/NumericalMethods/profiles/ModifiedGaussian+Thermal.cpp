// The thermal profile of the `lte` line-shape model.
#include <cmath>

#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"

namespace NumericalMethods {

namespace {
constexpr double sqrtPiOver2 = 1.2533141373155001;
constexpr double sqrt2 = 1.4142135623730951;

// The factor that puts the maximum at t = t0.
double peakFactor(double a) { return (1 + std::sqrt(1 + 8 / (a * a))) / 2; }
} // namespace

double ModifiedGaussian::lteValue(double t, double t0, double a, double height) {
    const double k = peakFactor(a);
    const double u = t0 / t;
    const double d = k * u - 1;
    return height * u * u * std::exp(-(a * a / 2) * (d * d - (k - 1) * (k - 1)));
}

std::vector<double> ModifiedGaussian::lteProfile(const std::vector<double>& times, double t0, double a,
                                                 double height) {
    std::vector<double> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) values[i] = lteValue(times[i], t0, a, height);
    return values;
}

// The integral of the profile over t > 0: with v = k·t0/t - 1 it is
// t0·H/(k·a)·exp(((k-1)a)²/2)·∫_{-a}^{∞} exp(-w²/2) dw, whose error-function
// argument is a/√2.
double ModifiedGaussian::lteArea(double t0, double a, double height) {
    const double k = peakFactor(a);
    const double e = (k - 1) * a;
    return t0 * height * sqrtPiOver2 / (k * a) * std::exp(e * e / 2) * (1 + std::erf(a / sqrt2));
}

ModifiedGaussian::Times ModifiedGaussian::lteHalfMaximumTimes(double t0, double a, double tolerance) {
    const RootParameters params = std::vector<double>{a};
    const auto low = zbrentLteHalfMaximum(params, 0.2, 0.99999, tolerance);
    if (!low) return std::nullopt;
    const auto high = zbrentLteHalfMaximum(params, 1.00001, 1.5, tolerance);
    if (!high) return std::nullopt;
    return std::array<double, 2>{*low * t0, *high * t0};
}

} // namespace NumericalMethods

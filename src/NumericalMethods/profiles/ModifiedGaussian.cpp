/*
 * Evaluates exponentially modified Gaussians, finds their maxima and locates the times at which
 * they cross a level. One kernel, emg, serves both tail directions: callers pass mu - t for a late
 * tail and t - mu for an early one. Crossing searches run in a fixed order: the mode first, then
 * the level, then a bracket widened away from the mode on each side, which zbrent refines. The
 * array overloads check the length and forward to the scalar ones, and the hyper-EMG sums
 * unit-amplitude kernels. No state is kept between calls.
 */
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"

#include <cmath>

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/profiles/ErrorFunctions.hpp"
#include "NumericalMethods/profiles/Fadeeva.hpp"
#include "NumericalMethods/profiles/HyperModifiedGaussians.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"

namespace NumericalMethods {

namespace {

constexpr double sqrt2 = 1.4142135623730951;
constexpr double sqrtPi = 1.7724538509055159;
constexpr double sqrt2OverPi = 0.7978845608028654;

// The EMG at u = mu - t, choosing the form that neither overflows nor underflows.
double emg(double u, double sigma, double tau, double amplitude) {
    // With z = scaled + s, z² equals scaled² + u/tau + s². This identity turns one form below into
    // the other, because erfcx(z) = exp(z²)·erfc(z).
    const double s = sigma / (tau * sqrt2);
    const double scaled = u / (sigma * sqrt2);
    const double z = scaled + s;
    double e;
    // For positive sigma and tau this test means z > 0. Then erfcx(z) is at most 1 and cannot
    // overflow. Otherwise erfc(z) lies between 1 and 2 and the exponent u/tau + s² is at most -s²,
    // so that exponential cannot overflow either. The forms meet at z = 0: for sigma = tau = 1 and
    // u = -1 both give 1.2533·exp(-0.5) = 0.7602.
    if (u > -sigma * sigma / tau)
        e = s * sqrtPi * std::exp(-(scaled * scaled)) * Fadeeva::erfcx(z);
    else
        e = s * sqrtPi * std::exp(u / tau + s * s) * std::erfc(z);
    return amplitude == 1 ? e : amplitude * e;
}

// Must run before the overloads index the array, since operator[] does not check. Longer arrays
// pass and their extra elements are ignored.
void require(const std::vector<double>& parameters, size_t count) {
    if (parameters.size() < count)
        throw NumericsError::invalidArgument("ModifiedGaussian needs " + std::to_string(count) + " parameters");
}

// Brackets the crossing below (lower end moves) or above (upper end moves)
// the maximum and finds it by Brent's method.
std::optional<double> crossing(double (*f)(const std::optional<std::vector<double>>&, double),
                               const std::optional<std::vector<double>>& params, double x1, double x2,
                               bool moveLower, double tolerance) {
    double f1 = f(params, x1), f2 = f(params, x2);
    // A product of exactly 0 counts as no bracket, so an end that lands on the root is not
    // accepted until widening gives a real sign change.
    for (int widening = 0; f1 * f2 >= 0; ++widening) {
        // Gives up after 49 widenings, for example when the level lies above the maximum and the
        // difference is negative everywhere.
        if (widening == 49) return std::nullopt;
        // Just the end away from the maximum moves, so the bracket cannot slip to the crossing on
        // the other side. Each step makes the interval 2.6 times as long: 0.2 to 0.99999 becomes
        // -1.08 to 0.99999.
        if (moveLower) {
            x1 += 1.6 * (x1 - x2);
            f1 = f(params, x1);
        } else {
            x2 += 1.6 * (x2 - x1);
            f2 = f(params, x2);
        }
    }
    return zbrent(f, params, x1, x2, tolerance);
}

ModifiedGaussian::Times crossingTimes(double (*f)(const std::optional<std::vector<double>>&, double),
                                      const std::optional<std::vector<double>>& params, double tMax,
                                      double tolerance) {
    // The search ends are fractions of tMax, so their order holds just for a positive, finite
    // tMax. Written as a negation, the test also turns away NaN.
    if (!(0.2 * tMax < 0.99999 * tMax)) return std::nullopt;
    // For tMax = 100 the first brackets are 20 to 99.999 and 100.001 to 150. The small gap keeps
    // both searches off the maximum itself, so each has a definite side.
    const auto low = crossing(f, params, 0.2 * tMax, 0.99999 * tMax, true, tolerance);
    if (!low) return std::nullopt;
    const auto high = crossing(f, params, 1.00001 * tMax, 1.5 * tMax, false, tolerance);
    if (!high) return std::nullopt;
    return std::array<double, 2>{*low, *high};
}

} // namespace

double ModifiedGaussian::value(double t, double mu, double sigma, double tau, double amplitude) {
    return emg(mu - t, sigma, tau, amplitude);
}

std::vector<double> ModifiedGaussian::profile(const std::vector<double>& times, double mu, double sigma, double tau,
                                              double amplitude) {
    std::vector<double> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) values[i] = emg(mu - times[i], sigma, tau, amplitude);
    return values;
}

double ModifiedGaussian::mirroredValue(double t, double mu, double sigma, double tau, double amplitude) {
    // Reflecting t about mu gives 2·mu - t, and its distance mu - (2·mu - t) reduces to t - mu.
    return emg(t - mu, sigma, tau, amplitude);
}

std::vector<double> ModifiedGaussian::mirroredProfile(const std::vector<double>& times, double mu, double sigma,
                                                      double tau, double amplitude) {
    std::vector<double> values(times.size());
    // Same distance as in mirroredValue, but computed through the reflected time, so the last
    // digits can differ between the two.
    for (size_t i = 0; i < times.size(); ++i) values[i] = emg(mu - (2 * mu - times[i]), sigma, tau, amplitude);
    return values;
}

std::optional<double> ModifiedGaussian::mode(double mu, double sigma, double tau, double tolerance) {
    // The maximum lies where the EMG equals its unit-height Gaussian. In the erfcx form of emg the
    // Gaussian factor cancels and s·√π·erfcx(z) = 1 remains, so erfcx(z) = (tau/sigma)·√(2/π).
    const double y = (tau / sigma) * sqrt2OverPi;
    const auto z = ErrorFunctions::erfcxinv(y, tolerance);
    if (!z) return std::nullopt;
    // erfcxinv leaves the accuracy check to its caller. The tolerance passed to the search is used
    // again here as an absolute bound on the error in y. A failed bracket yields nothing, while an
    // inaccurate root throws.
    const double difference = std::fabs(Fadeeva::erfcx(*z) - y);
    if (difference > tolerance)
        throw NumericsError::didNotConverge("erfcxinv(" + doubleDescription(y) + ") did not converge: " +
                                            doubleDescription(difference) + " > " + doubleDescription(tolerance));
    // Solves z = (mu - t)/(sigma·√2) + s for t. For sigma = tau = 1, y = 0.798 gives z = 0.214,
    // and the maximum is at about mu + 0.70.
    return mu + sigma * (sigma / tau - sqrt2 * *z);
}

std::optional<double> ModifiedGaussian::mirroredMode(double mu, double sigma, double tau, double tolerance) {
    const auto tMax = mode(mu, sigma, tau, tolerance);
    if (!tMax) return std::nullopt;
    // Mirror image of the ordinary maximum about mu: with mu = 10 and a mode of 10.7 the result is
    // 9.3.
    return 2 * mu - *tMax;
}

double ModifiedGaussian::levelCrossing(const std::optional<std::vector<double>>& p, double t) {
    // Without parameters the result is 0 at every t, which crossing() never accepts as a sign
    // change, so the search ends with nothing.
    if (!p || p->size() < 4) return 0;
    return emg((*p)[0] - t, (*p)[1], (*p)[2], 1) - (*p)[3];
}

double ModifiedGaussian::mirroredLevelCrossing(const std::optional<std::vector<double>>& p, double t) {
    if (!p || p->size() < 4) return 0;
    return emg(t - (*p)[0], (*p)[1], (*p)[2], 1) - (*p)[3];
}

ModifiedGaussian::Times ModifiedGaussian::levelCrossingTimes(double level, double mu, double sigma, double tau,
                                                             double tolerance, std::optional<double> knownMode) {
    // Passing a known mode skips the erfcx inversion. Here it just places the starting brackets
    // and does not affect the level. Without it, mode() may throw, and that exception reaches the
    // caller.
    const auto tMax = knownMode ? knownMode : mode(mu, sigma, tau, 1e-7);
    if (!tMax) return std::nullopt;
    return crossingTimes(levelCrossing, std::vector<double>{mu, sigma, tau, level}, *tMax, tolerance);
}

ModifiedGaussian::Times ModifiedGaussian::halfMaximumTimes(double mu, double sigma, double tau, double tolerance,
                                                           std::optional<double> knownMode) {
    const auto tMax = knownMode ? knownMode : mode(mu, sigma, tau, 1e-7);
    if (!tMax) return std::nullopt;
    // The level is half the profile's value at tMax, so a known mode that is off the maximum also
    // lowers the level. The profile is flat there, so a small offset has just a second-order
    // effect.
    const double level = 0.5 * value(*tMax, mu, sigma, tau, 1);
    return crossingTimes(levelCrossing, std::vector<double>{mu, sigma, tau, level}, *tMax, tolerance);
}

ModifiedGaussian::Times ModifiedGaussian::mirroredHalfMaximumTimes(double tMax, double mu, double sigma, double tau,
                                                                   double tolerance) {
    // There is no fallback for the mode here: tMax must be the maximum of the mirrored profile, as
    // mirroredMode returns it.
    const double level = 0.5 * mirroredValue(tMax, mu, sigma, tau, 1);
    return crossingTimes(mirroredLevelCrossing, std::vector<double>{mu, sigma, tau, level}, tMax, tolerance);
}

std::vector<double> ModifiedGaussian::profile(const std::vector<double>& times, const std::vector<double>& p) {
    require(p, 4);
    return profile(times, p[0], p[1], p[2], p[3]);
}
double ModifiedGaussian::value(double t, const std::vector<double>& p) {
    require(p, 4);
    return value(t, p[0], p[1], p[2], p[3]);
}
std::vector<double> ModifiedGaussian::mirroredProfile(const std::vector<double>& times, const std::vector<double>& p) {
    require(p, 4);
    return mirroredProfile(times, p[0], p[1], p[2], p[3]);
}
double ModifiedGaussian::mirroredValue(double t, const std::vector<double>& p) {
    require(p, 4);
    return mirroredValue(t, p[0], p[1], p[2], p[3]);
}
std::optional<double> ModifiedGaussian::mode(const std::vector<double>& p, double tolerance) {
    require(p, 3);
    return mode(p[0], p[1], p[2], tolerance);
}
std::optional<double> ModifiedGaussian::mirroredMode(const std::vector<double>& p, double tolerance) {
    require(p, 3);
    return mirroredMode(p[0], p[1], p[2], tolerance);
}
ModifiedGaussian::Times ModifiedGaussian::levelCrossingTimes(double level, const std::vector<double>& p,
                                                             double tolerance, std::optional<double> knownMode) {
    // Three elements are enough because the level refers to amplitude 1; a fourth is ignored. To
    // find where a profile of amplitude 5 crosses 2, pass the level 0.4.
    require(p, 3);
    return levelCrossingTimes(level, p[0], p[1], p[2], tolerance, knownMode);
}
ModifiedGaussian::Times ModifiedGaussian::halfMaximumTimes(const std::vector<double>& p, double tolerance,
                                                           std::optional<double> knownMode) {
    require(p, 3);
    return halfMaximumTimes(p[0], p[1], p[2], tolerance, knownMode);
}
ModifiedGaussian::Times ModifiedGaussian::mirroredHalfMaximumTimes(double tMax, const std::vector<double>& p,
                                                                   double tolerance) {
    require(p, 3);
    return mirroredHalfMaximumTimes(tMax, p[0], p[1], p[2], tolerance);
}

namespace {
// The loops index weights by the position of the tau, so a shorter weight list would be read past
// its end. Surplus weights are ignored.
void requireWeights(const std::vector<double>& taus, const std::vector<double>& weights) {
    if (weights.size() < taus.size())
        throw NumericsError::invalidArgument("HyperModifiedGaussians needs a weight for every tau");
}
} // namespace

std::vector<double> HyperModifiedGaussians::profile(const std::vector<double>& times,
                                                    const std::vector<double>& lateTaus,
                                                    const std::vector<double>& lateWeights,
                                                    const std::vector<double>& earlyTaus,
                                                    const std::vector<double>& earlyWeights, double mu, double sigma,
                                                    double eta, double amplitude) {
    // Both sides are checked even when eta later leaves one of them out.
    requireWeights(lateTaus, lateWeights);
    requireWeights(earlyTaus, earlyWeights);
    std::vector<double> result(times.size(), 0.0);
    if (eta != 1)
        for (size_t c = 0; c < lateTaus.size(); ++c) {
            // The share of the side and the component weight are combined once per component.
            // Weights are used as given, without normalising. With eta = 0.25, late weights 0.6
            // and 0.4 become 0.45 and 0.30, and a single early weight of 1 becomes 0.25.
            const double weight = (1 - eta) * lateWeights[c];
            for (size_t i = 0; i < times.size(); ++i) result[i] += weight * emg(mu - times[i], sigma, lateTaus[c], 1);
        }
    if (eta != 0)
        for (size_t c = 0; c < earlyTaus.size(); ++c) {
            const double weight = eta * earlyWeights[c];
            for (size_t i = 0; i < times.size(); ++i)
                result[i] += weight * emg(times[i] - mu, sigma, earlyTaus[c], 1);
        }
    // The kernels ran with amplitude 1, so the amplitude is applied once to the finished sum.
    if (amplitude != 1)
        for (double& v : result) v *= amplitude;
    return result;
}

double HyperModifiedGaussians::value(double t, const std::vector<double>& lateTaus,
                                     const std::vector<double>& lateWeights, const std::vector<double>& earlyTaus,
                                     const std::vector<double>& earlyWeights, double mu, double sigma, double eta,
                                     double amplitude) {
    requireWeights(lateTaus, lateWeights);
    requireWeights(earlyTaus, earlyWeights);
    // Sums each side first and applies eta at the end, unlike profile(), so the two can differ by
    // rounding. An empty tau list contributes 0.
    double late = 0, early = 0;
    if (eta != 1)
        for (size_t c = 0; c < lateTaus.size(); ++c) late += lateWeights[c] * emg(mu - t, sigma, lateTaus[c], 1);
    if (eta != 0)
        for (size_t c = 0; c < earlyTaus.size(); ++c) early += earlyWeights[c] * emg(t - mu, sigma, earlyTaus[c], 1);
    return amplitude * ((1 - eta) * late + eta * early);
}

} // namespace NumericalMethods

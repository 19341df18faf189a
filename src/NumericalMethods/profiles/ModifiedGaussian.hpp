#pragma once
// Exponentially modified Gaussians (EMG: a Gaussian of height 1 convolved
// with an exponential tail of unit area and decay time tau, times the
// amplitude A), their mirror images (tail towards earlier times), the time of
// the maximum and the times at which a profile crosses a level; and the
// thermal profile of the line-shape model `lte` (ions with Gaussian velocity
// distribution). Each point chooses between two equal forms of the EMG so that
// neither overflows nor underflows.
//
// Parameter-array forms take [mu, sigma, tau, A] for evaluation and
// [mu, sigma, tau] for maxima and crossings; shorter arrays throw
// NumericsError.invalidArgument.

#include <array>
#include <optional>
#include <vector>

namespace NumericalMethods {

struct ModifiedGaussian {
    using Times = std::optional<std::array<double, 2>>;

    static std::vector<double> profile(const std::vector<double>& times, double mu, double sigma, double tau,
                                       double amplitude);
    static double value(double t, double mu, double sigma, double tau, double amplitude);
    static std::vector<double> mirroredProfile(const std::vector<double>& times, double mu, double sigma, double tau,
                                               double amplitude);
    static double mirroredValue(double t, double mu, double sigma, double tau, double amplitude);

    // Time of the maximum from the inverse of erfcx; nothing when its
    // bracketing fails; NumericsError.didNotConverge when the inverse does not
    // reproduce its argument within the tolerance.
    static std::optional<double> mode(double mu, double sigma, double tau, double tolerance);
    static std::optional<double> mirroredMode(double mu, double sigma, double tau, double tolerance);

    // [tLow, tHigh] where the unit-amplitude EMG crosses `level`; the maximum
    // time is computed (tolerance 1e-7) when not given. Nothing when it is not
    // positive or a bracket or root search fails.
    static Times levelCrossingTimes(double level, double mu, double sigma, double tau, double tolerance,
                                    std::optional<double> mode = std::nullopt);
    static Times halfMaximumTimes(double mu, double sigma, double tau, double tolerance,
                                  std::optional<double> mode = std::nullopt);
    static Times mirroredHalfMaximumTimes(double mode, double mu, double sigma, double tau, double tolerance);

    // Parameter-array forms.
    static std::vector<double> profile(const std::vector<double>& times, const std::vector<double>& parameters);
    static double value(double t, const std::vector<double>& parameters);
    static std::vector<double> mirroredProfile(const std::vector<double>& times, const std::vector<double>& parameters);
    static double mirroredValue(double t, const std::vector<double>& parameters);
    static std::optional<double> mode(const std::vector<double>& parameters, double tolerance);
    static std::optional<double> mirroredMode(const std::vector<double>& parameters, double tolerance);
    static Times levelCrossingTimes(double level, const std::vector<double>& parameters, double tolerance,
                                    std::optional<double> mode = std::nullopt);
    static Times halfMaximumTimes(const std::vector<double>& parameters, double tolerance,
                                  std::optional<double> mode = std::nullopt);
    static Times mirroredHalfMaximumTimes(double mode, const std::vector<double>& parameters, double tolerance);

    // Root functions of the crossing searches: params [mu, sigma, tau, level].
    static double levelCrossing(const std::optional<std::vector<double>>& params, double t);
    static double mirroredLevelCrossing(const std::optional<std::vector<double>>& params, double t);

    // Thermal (`lte`) profile: peak time t0, width parameter a, height H;
    // h(t0) = H.
    static std::vector<double> lteProfile(const std::vector<double>& times, double t0, double a, double height);
    static double lteValue(double t, double t0, double a, double height);
    static double lteArea(double t0, double a, double height);
    // Half-maximum times searched on t/t0 in [0.2, 0.99999] and [1.00001, 1.5].
    static Times lteHalfMaximumTimes(double t0, double a, double tolerance);
};

} // namespace NumericalMethods

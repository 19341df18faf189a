#pragma once
// The Poisson-like (gamma-shaped) line profile A·exp((1 - k)(x - ln x - 1)),
// x = t/t0: peak value A at t0, shape k > 1, zero for negative times.

#include <array>
#include <optional>
#include <vector>

namespace NumericalMethods {

struct Poisson {
    static std::vector<double> profile(const std::vector<double>& times, double t0, double k, double amplitude);
    static double value(double t, double t0, double k, double amplitude);
    // [A, errA], [k, errK], [t0, errT0] → [area, areaError]
    static std::array<double, 2> area(const std::vector<double>& amplitude, const std::vector<double>& k,
                                      const std::vector<double>& t0);
    // [tLow, tHigh] by Brent's method on [0, t0] and [t0, 10·k·t0]; nothing
    // when either search fails.
    static std::optional<std::array<double, 2>> halfMaximumTimes(double t0, double k, double tolerance);
};

} // namespace NumericalMethods

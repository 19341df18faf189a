#pragma once
// The Gaussian line profile of unit peak height (the caller applies the
// amplitude), its half-maximum times and its area with propagated error.
// Values with errors travel as [value, error].

#include <array>
#include <vector>

namespace NumericalMethods {

struct Gaussian {
    static std::vector<double> profile(const std::vector<double>& times, double mu, double sigma);
    static double value(double t, double mu, double sigma);
    static std::array<double, 2> halfMaximumTimes(double mu, double sigma);
    // [A, errA], [sigma, errSigma] → [area, areaError]
    static std::array<double, 2> area(const std::vector<double>& amplitude, const std::vector<double>& sigma);
};

} // namespace NumericalMethods

#pragma once
// The Fraser-Suzuki (skewed Gaussian) line profile: position t0, full width at
// half maximum w, asymmetry a > 0 and height H; zero left of t0 - w/(2a).

#include <array>
#include <vector>

namespace NumericalMethods {

struct FraserSuzuki {
    static std::vector<double> profile(const std::vector<double>& times, double t0, double width, double asymmetry,
                                       double height);
    static double value(double t, double t0, double width, double asymmetry, double height);
    // [w, errW], [a, errA], [H, errH] → [area, areaError]
    static std::array<double, 2> area(const std::vector<double>& width, const std::vector<double>& asymmetry,
                                      const std::vector<double>& height);
    static std::array<double, 2> halfMaximumTimes(double t0, double width, double asymmetry);
};

} // namespace NumericalMethods

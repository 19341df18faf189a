#pragma once
// The time-of-flight calibration t = shift + stretch · √m and its inverse
// m = (max(t − shift, 0) / stretch)², for single values and whole arrays.
// Times and the shift are seconds, masses atomic mass units, the stretch
// seconds per square-root mass unit. Used by lines, line shapes, templates
// and every mass-spectrum operation; stateless.
//
// The array forms run one pass over the input, give exactly what the scalar
// form gives element by element, and never change their argument. The
// `into` forms fill a caller's buffer of the same length.

#include <cmath>
#include <span>
#include <vector>

namespace DovArerevid::TimeOfFlight {

inline double mass(double time, double shift, double stretch) {
    const double d = time - shift;
    if (d <= 0) return 0;
    const double q = d / stretch;
    return q * q;
}
inline double time(double mass, double stretch) { return std::sqrt(mass) * stretch; }
inline double time(double mass, double shift, double stretch) { return std::sqrt(mass) * stretch + shift; }

std::vector<double> times(std::span<const double> masses, double stretch);
std::vector<double> times(std::span<const double> masses, double shift, double stretch);
std::vector<double> masses(std::span<const double> times, double shift, double stretch);

void timesInto(std::span<const double> masses, double shift, double stretch, std::span<double> out);
void massesInto(std::span<const double> times, double shift, double stretch, std::span<double> out);

} // namespace DovArerevid::TimeOfFlight

/*
 * Applies the calibration to whole arrays in both directions. The forms with a shift that return a
 * vector size it to the input and pass it to the `into` forms, which compare lengths before
 * looping over raw pointers; the form without a shift has its own loop. An empty input gives an
 * empty result.
 */
#include "DovArerevid/lines/TimeOfFlight.hpp"

#include <stdexcept>

namespace DovArerevid::TimeOfFlight {

namespace {

// Runs before the first write, so a mismatch throws with the buffer untouched, and the loops can
// index both arrays by the input's length.
void requireSameLength(size_t in, size_t out) {
    if (in != out) throw std::invalid_argument("TimeOfFlight: output buffer length differs from input length");
}

} // namespace

void timesInto(std::span<const double> masses, double shift, double stretch, std::span<double> out) {
    requireSameLength(masses.size(), out.size());
    const double* in = masses.data();
    double* o = out.data();
    const size_t n = masses.size();
    for (size_t i = 0; i < n; ++i)
        o[i] = std::sqrt(in[i]) * stretch + shift;
}

void massesInto(std::span<const double> times, double shift, double stretch, std::span<double> out) {
    requireSameLength(times.size(), out.size());
    const double* in = times.data();
    double* o = out.data();
    const size_t n = times.size();
    for (size_t i = 0; i < n; ++i) {
        // The scalar form as a select: d ≤ 0 gives 0, NaN passes through.
        const double d = in[i] - shift;
        const double q = d / stretch;
        // With shift 1 and stretch 2, time 5 gives d = 4, q = 2 and mass 4.
        o[i] = d <= 0 ? 0.0 : q * q;
    }
}

std::vector<double> times(std::span<const double> masses, double stretch) {
    std::vector<double> out(masses.size());
    const size_t n = masses.size();
    for (size_t i = 0; i < n; ++i)
        out[i] = std::sqrt(masses[i]) * stretch;
    return out;
}

std::vector<double> times(std::span<const double> masses, double shift, double stretch) {
    std::vector<double> out(masses.size());
    timesInto(masses, shift, stretch, out);
    return out;
}

std::vector<double> masses(std::span<const double> times, double shift, double stretch) {
    std::vector<double> out(times.size());
    massesInto(times, shift, stretch, out);
    return out;
}

} // namespace DovArerevid::TimeOfFlight

#pragma once
// Reading monotonic tables between their samples: bisection search and
// three-point (quadratic) Lagrange interpolation in single and double
// precision, used by conversion tables, backgrounds, articulation and
// calibration tables.

#include <concepts>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"

namespace NumericalMethods {

struct Interpolation {
    // j with x between xs[j] and xs[j + 1]; −1 before the table (and for an
    // empty one), n − 1 after it. Ascending and descending tables alike.
    template <std::floating_point T>
    static long locate(const std::vector<T>& xs, T x);

    // The quadratic through the three nodes around x (linear for a two-sample
    // table); the end parabolas extrapolate. Throws NumericsError.invalidArgument
    // for fewer than two samples or ys shorter than xs.
    template <std::floating_point T>
    static T quadratic(const std::vector<T>& y, const std::vector<T>& x, T at);

    template <std::floating_point T>
    static std::vector<T> quadratic(const std::vector<T>& y, const std::vector<T>& x, const std::vector<T>& atAll);

    // Tables of physical measurements: the numbers as they stand, whatever their
    // units (the caller keeps table and abscissae in matching units).
    template <typename YKind, typename XKind, typename AtKind>
    static std::vector<double> quadratic(const std::vector<CustomUnits::Measurement<YKind>>& y,
                                         const std::vector<CustomUnits::Measurement<XKind>>& x,
                                         const std::vector<CustomUnits::Measurement<AtKind>>& atAll) {
        return quadratic(values(y), values(x), values(atAll));
    }

private:
    template <typename Kind>
    static std::vector<double> values(const std::vector<CustomUnits::Measurement<Kind>>& measurements) {
        std::vector<double> numbers;
        numbers.reserve(measurements.size());
        for (const auto& m : measurements) numbers.push_back(m.value);
        return numbers;
    }
};

} // namespace NumericalMethods

#pragma once
// Reading monotonic tables between their samples: bisection search and
// three-point (quadratic) Lagrange interpolation in single and double
// precision, used by conversion tables, backgrounds, articulation and
// calibration tables.

#include <vector>

namespace NumericalMethods {

struct Interpolation {
    // j with x between xs[j] and xs[j + 1]; −1 before the table (and for an
    // empty one), n − 1 after it. Ascending and descending tables alike.
    template <typename T>
    static long locate(const std::vector<T>& xs, T x);

    // The quadratic through the three nodes around x (linear for a two-sample
    // table); the end parabolas extrapolate. Throws NumericsError.invalidArgument
    // for fewer than two samples or ys shorter than xs.
    template <typename T>
    static T quadratic(const std::vector<T>& y, const std::vector<T>& x, T at);

    template <typename T>
    static std::vector<T> quadratic(const std::vector<T>& y, const std::vector<T>& x, const std::vector<T>& atAll);
};

} // namespace NumericalMethods

/*
 * Interpolates tabulated samples with a parabola through three neighbouring points, or a straight
 * line when the table has just two. A bisection finds the interval, and its index is shifted where
 * needed so the three points stay inside the table. Positions beyond the ends are extrapolated
 * from the nearest points. The abscissae must be monotonic, rising or falling, and distinct,
 * because their differences are divisors.
 */
#include "NumericalMethods/linear/Interpolation.hpp"

#include <algorithm>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

template <typename T>
void checkTable(const std::vector<T>& ys, const std::vector<T>& xs) {
    if (xs.size() < 2) throw NumericsError::invalidArgument("Interpolation: the table needs at least two samples");
    // Surplus ordinates are accepted and not read.
    if (ys.size() < xs.size())
        throw NumericsError::invalidArgument("Interpolation: fewer ordinates than abscissae");
}

// Needs n of at least 3, or the clamp would yield an index before the table. For abscissae 0, 1,
// 2, 3, both 0.5 and 1.5 use the first three points, while 2.5 uses the last three.
template <typename T>
T lagrange(const std::vector<T>& ys, const std::vector<T>& xs, long n, T x) {
    const long c = std::min(std::max(Interpolation::locate(xs, x), 1L), n - 2);
    const T x0 = xs[c - 1], x1 = xs[c], x2 = xs[c + 1];
    return ys[c - 1] * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
           ys[c] * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
           ys[c + 1] * (x - x1) * (x - x0) / ((x2 - x0) * (x2 - x1));
}

} // namespace

template <std::floating_point T>
long Interpolation::locate(const std::vector<T>& xs, T x) {
    const long n = static_cast<long>(xs.size());
    if (n == 0) return -1;
    const bool ascending = xs[0] <= xs[n - 1];
    // Both limits start outside the table, so a position before the first sample returns -1 and
    // one past the last returns n - 1. For 0, 1, 2, 3 and x = 1.5 the probes are 1 and 2, and the
    // result is 1.
    long lo = -1, hi = n;
    while (hi - lo > 1) {
        const long mid = (lo + hi) >> 1;
        // Comparing with the direction lets one loop serve rising and falling tables.
        if ((xs[mid] <= x) == ascending)
            lo = mid;
        else
            hi = mid;
    }
    // Exact hits on an end are assigned to the adjoining interval. The first end is tested first,
    // so a table of one sample gives 0 and not -1.
    if (x == xs[0]) return 0;
    if (x == xs[n - 1]) return n - 2;
    return lo;
}

template <std::floating_point T>
T Interpolation::quadratic(const std::vector<T>& y, const std::vector<T>& x, T at) {
    checkTable(y, x);
    const long n = static_cast<long>(x.size());
    if (n == 2) return y[0] + (at - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
    return lagrange(y, x, n, at);
}

template <std::floating_point T>
std::vector<T> Interpolation::quadratic(const std::vector<T>& y, const std::vector<T>& x,
                                        const std::vector<T>& atAll) {
    std::vector<T> result;
    // Without positions the table is not checked, so even an empty table does not throw here.
    if (atAll.empty()) return result;
    checkTable(y, x);
    result.reserve(atAll.size());
    const long n = static_cast<long>(x.size());
    if (n == 2) {
        const T slope = (y[1] - y[0]) / (x[1] - x[0]);
        for (T at : atAll) result.push_back(y[0] + (at - x[0]) * slope);
        return result;
    }
    for (T at : atAll) result.push_back(lagrange(y, x, n, at));
    return result;
}

// The template bodies live in this source file, so other files can link only against the float and
// double versions instantiated here.
template long Interpolation::locate<float>(const std::vector<float>&, float);
template long Interpolation::locate<double>(const std::vector<double>&, double);
template float Interpolation::quadratic<float>(const std::vector<float>&, const std::vector<float>&, float);
template double Interpolation::quadratic<double>(const std::vector<double>&, const std::vector<double>&, double);
template std::vector<float> Interpolation::quadratic<float>(const std::vector<float>&, const std::vector<float>&,
                                                            const std::vector<float>&);
template std::vector<double> Interpolation::quadratic<double>(const std::vector<double>&,
                                                              const std::vector<double>&,
                                                              const std::vector<double>&);

} // namespace NumericalMethods

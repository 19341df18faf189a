/*
 * Maps the chosen integral to a finite interval, refines a midpoint sum on it by tripling the
 * points, and extrapolates the latest sums to zero step width. The interval ends are not used as
 * sample points, so the substitutions may place a singularity or an infinite limit there. Each
 * refinement builds on the previous sum, so they must run in order from 1.
 */
#include "NumericalMethods/linear/ImproperIntegral.hpp"

#include <algorithm>
#include <cmath>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

// Refinement n of the open midpoint rule of g on [p, q], improving s.
double refine(const std::function<double(double)>& g, double p, double q, int n, double s) {
    // The start value is one midpoint sample; s is ignored.
    if (n == 1) return (q - p) * g(0.5 * (p + q));
    double it = 1;
    for (int j = 1; j < n - 1; ++j) it *= 3;
    const double del = (q - p) / (3 * it);
    const double ddel = del + del;
    double t = p + 0.5 * del;
    double sum = 0;
    // Adds only the new points: on [0, 1] refinement 2 samples 1/6 and 5/6 and skips 1/2, which s
    // already covers. The uneven steps of two and one del leave out the old points.
    for (double j = 0; j < it; ++j) {
        sum += g(t);
        t += ddel;
        sum += g(t);
        t += del;
    }
    return (s + (q - p) * sum / it) / 3;
}

} // namespace

std::pair<double, double> polint(const std::vector<double>& xa, const std::vector<double>& ya, int count, double x) {
    const auto n = static_cast<size_t>(std::max(count, 0));
    if (n == 0 || xa.size() < n || ya.size() < n)
        throw NumericsError::invalidArgument("polint needs count points in both arrays");
    size_t closest = 0;
    double dif = std::fabs(x - xa[0]);
    for (size_t i = 1; i < n; ++i) {
        const double dift = std::fabs(x - xa[i]);
        if (dift < dif) {
            closest = i;
            dif = dift;
        }
    }
    std::vector<double> c(ya.begin(), ya.begin() + static_cast<long>(n)), d = c;
    double y = ya[closest];
    // Signed, because it becomes -1 when the first point is closest. The choice below then takes
    // c, so d is not indexed with -1.
    long ns = static_cast<long>(closest) - 1;
    double dy = 0;
    // Each round raises the polynomial degree by one. Points (1, 3) and (2, 5) at x = 0 start from
    // y = 3, get the correction -2 and give 1.
    for (size_t m = 1; m < n; ++m) {
        for (size_t i = 0; i < n - m; ++i) {
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            double den = ho - hp;
            if (den == 0) throw NumericsError::polyInterpolationError();
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // Picks the correction that keeps the path through the table centred on the closest point;
        // the last one serves as the error estimate.
        if (2 * (ns + 1) < static_cast<long>(n - m)) {
            dy = c[static_cast<size_t>(ns + 1)];
        } else {
            dy = d[static_cast<size_t>(ns)];
            --ns;
        }
        y += dy;
    }
    return {y, dy};
}

double integrate(ImproperIntegral rule, const std::function<double(double)>& f, double a, double b, double eps,
                 int maxRefinements) {
    std::function<double(double)> g;
    double p = 0, q = 0;
    switch (rule) {
    case ImproperIntegral::normal:
    case ImproperIntegral::midpnt:
        g = f;
        p = a;
        q = b;
        break;
    case ImproperIntegral::infiniteRange:
    case ImproperIntegral::midinf:
        // The sign of dx = -dt/t² is absorbed by swapping the limits: a = 1 with b infinite
        // becomes 0 to 1.
        g = [&f](double t) { return f(1 / t) / (t * t); };
        p = 1 / b;
        q = 1 / a;
        break;
    case ImproperIntegral::lowerSingularity:
    case ImproperIntegral::midsql:
        // The factor 2t from dx cancels a 1/sqrt(x - a) growth at the lower end.
        g = [&f, a](double t) { return 2 * t * f(a + t * t); };
        p = 0;
        q = std::sqrt(b - a);
        break;
    case ImproperIntegral::upperSingularity:
    case ImproperIntegral::midsqu:
        g = [&f, b](double t) { return 2 * t * f(b - t * t); };
        p = 0;
        q = std::sqrt(b - a);
        break;
    case ImproperIntegral::upperInfinity:
    case ImproperIntegral::midexp:
        g = [&f](double t) { return f(-std::log(t)) / t; };
        p = 0;
        q = std::exp(-a);
        break;
    }

    constexpr int steps = 5;
    // The cap matches the 21 array slots, since h[j] is written up to j = limit.
    const int limit = std::clamp(maxRefinements, 0, 20);
    std::vector<double> h(21), s(21);
    h[0] = 1;
    for (int j = 1; j <= limit; ++j) {
        s[j - 1] = refine(g, p, q, j, j > 1 ? s[j - 2] : 0);
        // The window holds the last five sums and first opens at j = 6, leaving out the
        // single-sample sum. A limit below 6 therefore ends in the exception.
        if (j >= steps + 1) {
            const std::vector<double> hs(h.begin() + (j - steps), h.begin() + j);
            const std::vector<double> ss(s.begin() + (j - steps), s.begin() + j);
            const auto [value, error] = polint(hs, ss, steps, 0);
            if (std::fabs(error) <= eps * std::fabs(value)) return value;
        }
        // Tripling the points divides the step by 3, and the error depends on its square, hence 9.
        h[j] = h[j - 1] / 9;
    }
    throw NumericsError::rombergQuadratureError();
}

} // namespace NumericalMethods

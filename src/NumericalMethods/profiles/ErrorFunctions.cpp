/*
 * Computes digamma by moving its argument into the interval from 1 to 3, where a Chebyshev series
 * answers, and inverts erfcx by a bracketed root search. Digamma calls itself to reflect, shift or
 * halve the argument, and the order of its range tests is what makes that recursion end. The
 * inverse goes from a closed-form guess to a widened bracket and then to zbrent. Nothing is kept
 * between calls.
 */
#include "NumericalMethods/profiles/ErrorFunctions.hpp"

#include <cmath>
#include <limits>

#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/profiles/Fadeeva.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"

namespace NumericalMethods {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double ln2 = 0.6931471805599453;

// Chebyshev coefficients of ψ(t + 2) on -1 < t < 1.
constexpr double chebyshev[29] = {
    0.30459198558715156,     0.7203797743918283,     -0.12454959243861367,   0.027769457331927826,
    -0.0067762371439822455,  0.0017238755142247706,  -0.0004481769906425293, 0.00011793660000155573,
    -3.1253894280980133e-05, 8.317399701217328e-06,  -2.2191427643780047e-06, 5.930226672932935e-07,
    -1.5863051191470655e-07, 4.2459203983193604e-08, -1.1369129616951114e-08, 3.045022172959317e-09,
    -8.156845508075315e-10,  2.1852324749975456e-10, -5.854649144168952e-11, 1.5686348450871205e-11,
    -4.2029496273143235e-12, 1.1261435719264908e-12, -3.017435363686028e-13, 8.085095525638953e-14,
    -2.1663779809421234e-14, 5.804763427133939e-15,  -1.5553767189204733e-15, 4.1676108598040806e-16,
    -1.1167065064221317e-16};

double chebyshevSeries(double t) {
    double previous = 1, current = t;
    double sum = chebyshev[0] + chebyshev[1] * t;
    for (int n = 2; n < 29; ++n) {
        // Recurrence T(n) = 2t·T(n-1) - T(n-2). The first coefficient enters the sum whole, not
        // halved.
        const double next = 2 * t * current - previous;
        sum += chebyshev[n] * next;
        previous = current;
        current = next;
    }
    return sum;
}

// Beyond this argument the duplication formula would branch into more than a
// million evaluations; the asymptotic series agrees with it to rounding.
constexpr double asymptoticFrom = 1e6;

double asymptotic(double x) {
    const double x2 = 1 / (x * x);
    // Nested form of ln x - 1/(2x) - 1/(12x²) + 1/(120x⁴) - 1/(252x⁶).
    return std::log(x) - 0.5 / x - x2 * (1.0 / 12 - x2 * (1.0 / 120 - x2 * (1.0 / 252)));
}

} // namespace

double ErrorFunctions::digamma(double x) {
    if (std::isnan(x)) return x;
    if (x == std::numeric_limits<double>::infinity()) return x;
    if (x < 0) return digamma(1 - x) + pi / std::tan(pi * (1 - x));
    if (x < 1) return digamma(x + 1) - 1 / x;
    if (x == 1) return -0.5772156649015329;
    if (x == 2) return 0.42278433509846713;
    if (x == 3) return 0.9227843350984671;
    if (x < 3) return chebyshevSeries(x - 2);
    if (x >= asymptoticFrom) return asymptotic(x);
    // Duplication formula. Here x > 3, so both halves exceed 1.5 and cannot fall back into the
    // reflection or shift branches. For x = 4, ψ(2) = 0.4228 and ψ(2.5) = 0.7032 average to
    // 0.5630, and ln 2 brings that to 1.2561.
    return (digamma(x / 2) + digamma((x + 1) / 2)) / 2 + ln2;
}

double ErrorFunctions::erfcx(double x) { return Fadeeva::erfcx(x); }

std::optional<double> ErrorFunctions::erfcxinv(double y, double tolerance) {
    constexpr double sqrtPi = 1.7724538509055159;
    const double guess = 1 / (y * sqrtPi) + y * sqrtPi / 2;
    if (y < 1e-5) return guess; // asymptotic regime

    // bracketRoot: widen the lower or upper end until erfcx(x) - y changes sign.
    const auto f = [](const RootParameters& p, double x) { return p ? Fadeeva::erfcx(x) - (*p)[0] : 0.0; };
    const RootParameters params = std::vector<double>{y};
    double x1 = guess / 2, x2 = 1.5 * guess;
    bool bracketed = false;
    // A NaN or infinite y makes this comparison false, so it ends as a bracketing failure without
    // any search.
    if (x1 < x2) {
        double f1 = f(params, x1), f2 = f(params, x2);
        for (int widening = 0; widening < 50; ++widening) {
            if (f1 * f2 < 0) {
                bracketed = true;
                break;
            }
            if (widening == 49) break;
            // The end with the smaller residual moves outwards. For y = 2 the start is 1.03 to
            // 3.08 with both residuals negative; the lower end is nearer and jumps to -2.26, where
            // erfcx is about 330, so the signs differ.
            if (std::fabs(f1) < std::fabs(f2)) {
                x1 += 1.6 * (x1 - x2);
                f1 = f(params, x1);
            } else {
                x2 += 1.6 * (x2 - x1);
                f2 = f(params, x2);
            }
        }
    }
    if (!bracketed) {
        detail::reportFailure("bracketRoot has failed");
        return std::nullopt;
    }
    return zbrent(f, params, x1, x2, tolerance);
}

} // namespace NumericalMethods

#pragma once
// Brent's bracketed root search (zbrent) and bracket widening (zbrac), used by
// the rise-time measures, the projectile radius, the line-shape models and the
// line profiles. Failures log one warning line (Diagnostics.hpp) and give no result.

#include <cmath>
#include <optional>
#include <vector>

#include "NumericalMethods/Diagnostics.hpp"

namespace NumericalMethods {

using RootParameters = std::optional<std::vector<double>>;

// The root of f(params, x) between x1 and x2 (in any order) to the absolute
// tolerance tol; no result when the ends do not bracket a root or after 101
// iterations.
template <typename F>
std::optional<double> zbrent(F&& f, const RootParameters& params, double x1, double x2, double tol) {
    constexpr double twoEpsilon = 4.440892098500626e-16;
    double a = x1, b = x2, c = x2, d = 0, e = 0;
    double fa = f(params, a), fb = f(params, b);
    if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) {
        detail::reportFailure("Root must be bracketed in zbrent");
        return std::nullopt;
    }
    double fc = fb;
    for (int iteration = 0; iteration < 101; ++iteration) {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::abs(fc) < std::abs(fb)) {
            a = b; b = c; c = a;
            fa = fb; fb = fc; fc = fa;
        }
        const double tol1 = twoEpsilon * std::abs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::abs(xm) <= tol1 || fb == 0) return b;
        if (std::abs(e) >= tol1 && std::abs(fa) > std::abs(fb)) {
            double p, q, r;
            const double s = fb / fa;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0) q = -q;
            p = std::abs(p);
            const double min1 = 3.0 * xm * q - std::abs(tol1 * q);
            const double min2 = std::abs(e * q);
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::abs(d) > tol1)
            b += d;
        else
            b += std::copysign(tol1, xm);
        fb = f(params, b);
    }
    detail::reportFailure("Maximum number of iterations exceeded in zbrent");
    return std::nullopt;
}

// Widens bracket [x1, x2] (x1 < x2) by factors of 1.6 until f changes sign;
// no result when the bracket is malformed or tries run out.
template <typename F>
std::optional<std::vector<double>> zbrac(F&& f, const std::vector<double>& bracket, const RootParameters& params,
                                         int tries, bool lowerOnly, bool upperOnly) {
    if (bracket.size() != 2 || !(bracket[0] < bracket[1]) || (lowerOnly && upperOnly)) return std::nullopt;
    constexpr double factor = 1.6;
    double x1 = bracket[0], x2 = bracket[1];
    double f1 = f(params, x1), f2 = f(params, x2);
    if (f1 * f2 < 0) return std::vector<double>{x1, x2};
    for (int j = 1; j <= tries; ++j) {
        if (lowerOnly || (!upperOnly && std::abs(f1) < std::abs(f2))) {
            x1 += factor * (x1 - x2);
            f1 = f(params, x1);
        } else {
            x2 += factor * (x2 - x1);
            f2 = f(params, x2);
        }
        if (j == tries) return std::nullopt;
        if (f1 * f2 < 0) return std::vector<double>{x1, x2};
    }
    return std::nullopt;
}

// Copies of zbrent with their function built in; without params f is 0 everywhere.
// erfcx(x) − p[0]: the inverse of the scaled complementary error function.
std::optional<double> zbrentErfcx(const RootParameters& params, double x1, double x2, double tol);
// Half maximum of the thermal (lte) profile: p[0] is the profile's parameter.
std::optional<double> zbrentLteHalfMaximum(const RootParameters& params, double x1, double x2, double tol);
// Half maximum of the Poisson profile: p[0] the scale, p[1] the shape (> 1).
std::optional<double> zbrentPoissonHalfMaximum(const RootParameters& params, double x1, double x2, double tol);
// Function-pointer form used by the level crossings of the exponentially modified Gaussians.
using RootFunctionPointer = double (*)(const RootParameters&, double);
std::optional<double> zbrent(RootFunctionPointer f, const RootParameters& params, double x1, double x2, double tol);

} // namespace NumericalMethods

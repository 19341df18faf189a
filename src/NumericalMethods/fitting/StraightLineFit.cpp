/*
 * Solves the straight-line fit in closed form, without iteration, through one template shared by
 * the 64-bit and 32-bit entry points. A first pass sums the weights and data, a second finds the
 * slope about the mean abscissa, and a third sums the squared residuals that give chi-square and
 * either q or the scaling of the errors.
 */
#include "NumericalMethods/fitting/StraightLineFit.hpp"

#include <cmath>

#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"

namespace NumericalMethods {

namespace {

template <typename T>
StraightLineFit<T> fit(const std::vector<T>& x, const std::vector<T>& y, const std::vector<T>& sigma) {
    const size_t n = x.size();
    const bool weighted = !sigma.empty();
    if (y.size() < n || (weighted && sigma.size() < n))
        throw NumericsError::invalidArgument("fitStraightLine: y and sigma need at least as many values as x");

    StraightLineFit<T> result;
    T s = 0, sx = 0, sy = 0;
    if (weighted) {
        for (size_t i = 0; i < n; ++i) {
            // Each point weighs 1/σ², so a sigma of 2 counts a quarter as much as a sigma of 1.
            const T w = 1 / (sigma[i] * sigma[i]);
            s += w;
            sx += x[i] * w;
            sy += y[i] * w;
        }
    } else {
        s = static_cast<T>(n);
        for (size_t i = 0; i < n; ++i) {
            sx += x[i];
            sy += y[i];
        }
    }
    // Measuring x from its weighted mean separates the slope from the intercept. For x = 0, 1, 2
    // and y = 1, 3, 5 the mean is 1, st2 is 2, b = (5 - 1) / 2 = 2 and a = (9 - 2 * 3) / 3 = 1.
    const T sxoss = sx / s;
    T st2 = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        const T t = weighted ? (x[i] - sxoss) / sigma[i] : x[i] - sxoss;
        st2 += t * t;
        b += weighted ? t * y[i] / sigma[i] : t * y[i];
    }
    b /= st2;
    const T a = (sy - sx * b) / s;
    T sigA = std::sqrt((1 + sx * sx / (s * st2)) / s);
    T sigB = std::sqrt(1 / st2);

    T chi2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const T r = weighted ? (y[i] - a - b * x[i]) / sigma[i] : y[i] - a - b * x[i];
        chi2 += r * r;
    }
    float q = 1;
    if (weighted) {
        // Two points leave no degrees of freedom, so q stays 1; the test also keeps the unsigned n
        // - 2 from wrapping.
        if (n >= 3)
            q = SpecialFunctions::gammaQ(0.5f * static_cast<float>(n - 2), 0.5f * static_cast<float>(chi2));
    } else {
        // Without sigmas the errors assume unit scatter, so they are scaled by the scatter
        // estimated from the residuals.
        const T scatter = std::sqrt(chi2 / static_cast<T>(static_cast<double>(n) - 2));
        sigA *= scatter;
        sigB *= scatter;
    }
    result.coefficients = {a, b};
    result.errors = {sigA, sigB};
    result.chi2 = chi2;
    result.q = static_cast<T>(q);
    return result;
}

} // namespace

StraightLineFit<double> fitStraightLine(const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<double>& sigma) {
    return fit(x, y, sigma);
}

StraightLineFit<float> fitStraightLine(const std::vector<float>& x, const std::vector<float>& y,
                                       const std::vector<float>& sigma) {
    return fit(x, y, sigma);
}

} // namespace NumericalMethods

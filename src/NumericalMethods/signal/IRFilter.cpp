/*
 * Convolves the signal with n, then runs the feedback of d over that result in place, both
 * coefficient sets having first been divided by d[0]. A one-element d skips the feedback pass.
 */
#include "NumericalMethods/signal/IRFilter.hpp"

#include <algorithm>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

std::vector<float> irFilter(const std::vector<float>& x, std::vector<float> n, std::vector<float> d) {
    if (x.empty() || n.empty() || d.empty())
        throw NumericsError::invalidArgument("irFilter: signal and coefficients must not be empty");
    if (d[0] == 0.0f) throw NumericsError::invalidArgument("The normalizing value, d[0], cannot be zero");
    if (d[0] != 1.0f) {
        // Copied because the second loop also divides d[0] itself, turning it into 1.
        const float d0 = d[0];
        for (float& value : n) value /= d0;
        for (float& value : d) value /= d0;
    }
    const std::size_t count = x.size();
    const std::size_t taps = n.size();
    std::vector<float> y(count);
    y[0] = n[0] * x[0];
    for (std::size_t k = 1; k < count; ++k) {
        float sum = 0.0f;
        // Keeps k - j below taps: with 3 taps, k = 1 starts at 0 and k = 4 at 2.
        const std::size_t first = k + 1 >= taps ? k + 1 - taps : 0;
        for (std::size_t j = first; j <= k; ++j) sum += n[k - j] * x[j];
        y[k] = sum;
    }
    if (d.size() > 1) {
        // Standard direct form: y[k] -= Σ_{i≥1} d[i]·y[k − i], the tail beyond x dropped.
        for (std::size_t k = 1; k < count; ++k) {
            float feedback = 0.0f;
            const std::size_t order = std::min(d.size() - 1, k);
            // Ascending k means that the earlier outputs read here are already final.
            for (std::size_t i = 1; i <= order; ++i) feedback += d[i] * y[k - i];
            y[k] -= feedback;
        }
    }
    return y;
}

} // namespace NumericalMethods

/*
 * Computes five sample statistics in two passes over the data: the first finds the mean, the
 * second sums powers of the deviations from it. Both public overloads forward to one template, so
 * float input is also summed in float.
 */
#include "NumericalMethods/Numerics.hpp"

#include <cmath>

#include "NumericalMethods/Diagnostics.hpp"

namespace NumericalMethods {

namespace {

template <typename T>
std::optional<std::vector<T>> twoPassMoments(const std::vector<T>& data) {
    const std::size_t count = data.size();
    if (count < 2) {
        detail::reportFailure("moment: number of data points must be at least 2");
        return std::nullopt;
    }
    const T n = static_cast<T>(count);
    T sum = 0;
    for (T v : data) sum += v;
    const T mean = sum / n;
    T ep = 0, s2 = 0, s3 = 0, s4 = 0;
    for (T v : data) {
        const T s = v - mean;
        ep += s;
        T p = s * s;
        s2 += p;
        p *= s;
        s3 += p;
        p *= s;
        s4 += p;
    }
    // In exact arithmetic ep is zero; subtracting its square over n corrects for rounding in the
    // mean. For 1, 2, 3, 4 the mean is 2.5, s2 is 5 and the variance 5 / 3.
    const T variance = (s2 - ep * ep / n) / (n - 1);
    T deviation = 0, skewness = 0, kurtosis = 0;
    // Equal values have zero variance; the shape terms then stay 0 instead of dividing by it.
    if (variance > 0) {
        deviation = std::sqrt(variance);
        skewness = s3 / (n * variance * deviation);
        kurtosis = s4 / (n * variance * variance) - T(3);
    }
    return std::vector<T>{mean, deviation, variance, skewness, kurtosis};
}

} // namespace

std::optional<std::vector<float>> Numerics::moment(const std::vector<float>& data) { return twoPassMoments(data); }
std::optional<std::vector<double>> Numerics::moment(const std::vector<double>& data) { return twoPassMoments(data); }

} // namespace NumericalMethods

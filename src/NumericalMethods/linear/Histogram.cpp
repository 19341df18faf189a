/*
 * Turns the optional size, count and bounds into one bin layout, then counts the data in a single
 * sweep. Positions are sorted by value rather than the data itself, so each bin can list where its
 * values came from. Layout errors throw before any bin is allocated. Both public overloads forward
 * to the same template.
 */
#include "NumericalMethods/linear/Histogram.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

// trunc(span / size) + 1 as a bin count, refused when it does not fit.
template <typename T>
int64_t derivedBinCount(T span, T size) {
    // A range of 10 with size 2.5 gives 4 + 1 = 5 bins. The test must precede the cast, since
    // converting an out-of-range floating value to an integer is undefined; the limit also leaves
    // room for the added 1.
    const long double quotient = std::trunc(static_cast<long double>(span / size));
    if (!std::isfinite(quotient) || quotient < 0 || quotient >= 9.2e18L)
        throw NumericsError::invalidArgument("histogram: the range does not fit a countable number of bins");
    return static_cast<int64_t>(quotient) + 1;
}

template <typename T>
Histogram<T> makeHistogram(const std::vector<T>& data, std::optional<T> binSize, std::optional<int64_t> numberOfBins,
                       std::optional<T> minValue, std::optional<T> maxValue) {
    // NaN has no place in the order of values; it is left out of sorting and counting.
    std::vector<int64_t> order;
    order.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!std::isnan(data[i])) order.push_back(static_cast<int64_t>(i));

    const bool fromUpperEnd = binSize && numberOfBins;
    if (fromUpperEnd) {
        // Without an explicit upper end there is nothing to lay the bins down from.
        if (!maxValue) throw NumericsError::invalidArgument("histogram: bin size and count need a maximum value");
        // The placeholder keeps the next block from taking a range from the data, so this layout
        // also works with empty data.
        minValue = maxValue; // replaced below
    }
    if (!minValue || !maxValue) {
        if (order.empty()) throw NumericsError::invalidArgument("histogram: no data to take the range from");
        const auto [lo, hi] = std::minmax_element(order.begin(), order.end(),
                                                  [&](int64_t a, int64_t b) { return data[a] < data[b]; });
        if (!minValue) minValue = data[*lo];
        if (!maxValue) maxValue = data[*hi];
    }
    // Infinite data values reach this check when they supply a default bound.
    if (!std::isfinite(*minValue) || !std::isfinite(*maxValue))
        throw NumericsError::invalidArgument("histogram: the range bounds must be finite");

    Histogram<T> result;
    int64_t n = 0;
    T size{};
    if (fromUpperEnd) {
        // One bin is enough here because the size is given; the branch below divides by n - 1 and
        // needs two.
        if (*numberOfBins < 1) throw NumericsError::invalidArgument("histogram: the number of bins must be positive");
        size = *binSize;
        n = *numberOfBins;
        // Written as a negation so that NaN is refused as well.
        if (!(size > 0) || !std::isfinite(size))
            throw NumericsError::invalidArgument("histogram: the bin size must be positive and finite");
        // With maximum 10, size 2 and 5 bins the lower end becomes 2, and the edges are 2, 4, 6,
        // 8, 10.
        minValue = *maxValue - size * static_cast<T>(n - 1);
    } else if (numberOfBins) {
        if (*numberOfBins < 2)
            throw NumericsError::invalidArgument("histogram: at least two bins are needed to derive a bin size");
        n = *numberOfBins;
        // Equal bounds give size 0, so all edges coincide and the matching values land in bin 0.
        size = (*maxValue - *minValue) / static_cast<T>(n - 1);
    } else {
        size = binSize.value_or(T(1));
        if (!(size > 0) || !std::isfinite(size))
            throw NumericsError::invalidArgument("histogram: the bin size must be positive and finite");
        // Checked before the count is derived, so a reversed range gets its own message rather
        // than the one about countable bins.
        if (*maxValue < *minValue) throw NumericsError::invalidArgument("histogram: the maximum is below the minimum");
        n = derivedBinCount(*maxValue - *minValue, size);
    }
    if (*maxValue < *minValue) throw NumericsError::invalidArgument("histogram: the maximum is below the minimum");
    const T lower = *minValue;
    const T upper = *maxValue;

    const auto bins = static_cast<std::size_t>(n);
    result.bins.resize(bins);
    // Each edge is computed from the lower end, so rounding errors do not add up along the row.
    for (std::size_t k = 0; k < bins; ++k) result.bins[k] = lower + size * static_cast<T>(k);
    result.counts.assign(bins, 0);
    result.indices.resize(bins);

    // The sweep needs ascending values, because its cursor cannot go back. Stability keeps equal
    // values in position order within a bin's index list.
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return data[a] < data[b]; });
    // The cursor only moves forward; values above the last lower edge stay in the last bin.
    std::size_t j = 1;
    for (const int64_t i : order) {
        const T v = data[static_cast<std::size_t>(i)];
        // Values outside the range are skipped, so total can be less than the data size. With
        // edges 0, 2.5, 5, 7.5, 10, the value 2.5 goes to bin 0, 2.6 to bin 1 and 10 to bin 3.
        if (!(lower <= v && v <= upper)) continue;
        while (j < bins && v > result.bins[j]) ++j;
        ++result.counts[j - 1];
        result.indices[j - 1].push_back(i);
    }
    result.total = std::accumulate(result.counts.begin(), result.counts.end(), int64_t{0});
    result.minValue = lower;
    result.maxValue = upper;
    result.binSize = size;
    return result;
}

} // namespace

Histogram<float> histogram(const std::vector<float>& data, std::optional<float> binSize,
                           std::optional<int64_t> numberOfBins, std::optional<float> minValue,
                           std::optional<float> maxValue) {
    return makeHistogram(data, binSize, numberOfBins, minValue, maxValue);
}

Histogram<double> histogram(const std::vector<double>& data, std::optional<double> binSize,
                            std::optional<int64_t> numberOfBins, std::optional<double> minValue,
                            std::optional<double> maxValue) {
    return makeHistogram(data, binSize, numberOfBins, minValue, maxValue);
}

} // namespace NumericalMethods

#pragma once
// The histogram behind the bar plots of event rates and event-quantity
// distributions: counts of values in a row of equally wide bins, with the data
// positions that fell into each bin.
//
// Bins are open at their lower edge and closed at their upper edge, except bin
// 0, which also holds minValue. Values above the last lower edge (up to
// maxValue) are counted in the last bin. The layout comes from at most two of
// bin size, bin count and range; what is not given is derived:
//   neither size nor count: binSize 1, n = trunc((max - min) / 1) + 1
//   count only:             binSize = (max - min) / (n - 1), last edge at max
//   size only:              n = trunc((max - min) / binSize) + 1
//   size and count:         laid out down from maxValue (which must be given);
//                           minValue becomes maxValue - binSize * (n - 1)
// Calls outside these layouts (empty data without bounds, a reversed range, a
// non-positive or non-finite bin size, fewer than one bin, one bin without a
// size, a bin count that does not fit) throw NumericsError::invalidArgument.
// NaN values are never counted and do not enter the default range.

#include <cstdint>
#include <optional>
#include <vector>

namespace NumericalMethods {

template <typename T>
struct Histogram {
    std::vector<int64_t> counts;
    std::vector<T> bins;                        // lower edge of each bin
    std::vector<std::vector<int64_t>> indices;  // data positions per bin, ascending by value then position
    int64_t total = 0;
    T minValue{};
    T maxValue{};
    T binSize{};
};

Histogram<float> histogram(const std::vector<float>& data, std::optional<float> binSize = std::nullopt,
                           std::optional<int64_t> numberOfBins = std::nullopt,
                           std::optional<float> minValue = std::nullopt, std::optional<float> maxValue = std::nullopt);
Histogram<double> histogram(const std::vector<double>& data, std::optional<double> binSize = std::nullopt,
                            std::optional<int64_t> numberOfBins = std::nullopt,
                            std::optional<double> minValue = std::nullopt,
                            std::optional<double> maxValue = std::nullopt);

} // namespace NumericalMethods

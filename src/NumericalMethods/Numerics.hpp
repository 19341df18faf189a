#pragma once
// The first four moments of a sample (mean, standard deviation, sample
// variance, skewness, excess kurtosis) by the corrected two-pass algorithm, in
// the precision of the input. Baselines, noise levels and edge statistics use it.

#include <optional>
#include <vector>

namespace NumericalMethods {

struct Numerics {
    // [mean, standard deviation, variance, skewness, excess kurtosis]; fewer than
    // two values log "moment: number of data points must be at least 2" and give no result.
    static std::optional<std::vector<float>> moment(const std::vector<float>& data);
    static std::optional<std::vector<double>> moment(const std::vector<double>& data);
};

} // namespace NumericalMethods

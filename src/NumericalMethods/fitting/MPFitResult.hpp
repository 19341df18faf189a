#pragma once
// What a successful fit returns: every parameter's final value and one-sigma
// error (in parameterInfo order), the covariance of all parameters (unscaled:
// not multiplied by chi-square per degree of freedom; absent when it could not
// be formed), the chi-square and the degrees of freedom.

#include <cstdint>
#include <optional>
#include <vector>

namespace NumericalMethods {

struct MPFitResult {
    std::vector<double> parameters;
    std::vector<double> parameterErrors;
    std::optional<std::vector<std::vector<double>>> covariance;
    double chiSquare = 0;
    int64_t degreesOfFreedom = 0;
};

} // namespace NumericalMethods

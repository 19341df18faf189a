#pragma once
// A mixture of K multivariate normal distributions fitted to N points in M
// dimensions by expectation-maximisation. Construction performs one
// expectation and one maximisation step from the caller's starting means; the
// caller repeats the two steps until the change of the log-likelihood is
// small enough. Covariances are handled through their Cholesky factors and
// responsibilities are normalised in the log domain.

#include <cstdint>
#include <utility>
#include <vector>

namespace NumericalMethods {

class GaussianMixtureModel {
public:
    using Matrix = std::vector<std::vector<double>>;

    // data: N ≥ 1 points of M values; means: K starting means of M values.
    // Throws NumericsError: gaussianMixModeError without components,
    // invalidArgument without points, wrongDimensionsError when a point or a
    // mean does not have M values, and the Cholesky factorisation's error.
    GaussianMixtureModel(Matrix data, Matrix means);

    // Recomputes lndets, responsibilities and the log-likelihood; returns the
    // change of the log-likelihood.
    double expectationStep();
    // Recomputes frac, means and sigma from the responsibilities.
    std::pair<Matrix, std::vector<Matrix>> maximisationStep();

    Matrix data;
    Matrix means;
    Matrix responsibilities;
    std::vector<double> frac;
    std::vector<double> lndets;
    std::vector<Matrix> sigma;
    double logLikelihood = 0;
    int64_t nn = 0;
    int64_t mm = 0;
    int64_t kk = 0;
};

} // namespace NumericalMethods

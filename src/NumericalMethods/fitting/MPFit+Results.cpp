// The result of a successful fit: parameters, one-sigma errors and covariance.
#include <cmath>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "NumericalMethods/fitting/MPFitLinearAlgebra.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

// fitStatus must be set before the call, since its text is logged. rValues holds n by n values by
// column, with R in the upper triangle.
MPFitResult MPFit::finishFit(const std::vector<double>& free, const std::vector<double>& rValues,
                             const std::vector<int>& ipvt, double chiSquare, int64_t degreesOfFreedom) {
    MPFitResult result;
    result.parameters = composeTiedParameters(free);
    const std::string description(Support::text(fitStatus));
    if (asyncForm_)
        logger()->info("MPFit succeeded: {}", description);
    else
        logger()->info("{}", description);
    markProgressComplete();

    const size_t count = parameterInfo.size();
    // The errors stay 0 for parameters that are not free, and for all if no covariance is
    // available.
    std::vector<double> errors(count, 0.0);
    const auto n = static_cast<Eigen::Index>(free.size());
    const auto r = Eigen::Map<const MPFitLinearAlgebra::Matrix>(rValues.data(), n, n);
    if (auto cv = MPFitLinearAlgebra::computeCovarianceMatrix(r, ipvt, 1e-14)) {
        std::vector<std::vector<double>> covariance(count, std::vector<double>(count, 0.0));
        // Spreads the free block over the full matrix: with iFree {0, 2}, element (0, 1) goes to
        // [0][2]. Other rows and columns stay 0.
        for (Eigen::Index j = 0; j < n; ++j)
            for (Eigen::Index i = 0; i < n; ++i) covariance[iFree[j]][iFree[i]] = (*cv)(j, i);
        for (size_t k = 0; k < count; ++k) errors[k] = std::sqrt(covariance[k][k]);
        result.covariance = std::move(covariance);
    }
    // Runs after the free errors are known, as a tied error is derived from its source: factor 2
    // and error 0.1 give 0.2. The covariance is left as it is.
    if (anyTied)
        for (size_t k = 0; k < count; ++k) {
            const auto& c = constraints_[k];
            if (c.tied && c.tiedToIndex >= 0) errors[k] = c.tieFactor * errors[c.tiedToIndex];
        }
    result.parameterErrors = std::move(errors);
    result.chiSquare = chiSquare;
    result.degreesOfFreedom = degreesOfFreedom;
    return result;
}

} // namespace NumericalMethods

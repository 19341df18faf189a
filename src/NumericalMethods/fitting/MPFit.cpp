/*
 * Starts a fit and supplies the helpers that its other steps share. fitData stores the settings,
 * has the inputs checked and then hands over to iterate, which relies on that order. Errors go
 * through fail, which logs, completes the progress and throws, so code after a call to it does not
 * run.
 */
#include "NumericalMethods/fitting/MPFit.hpp"

#include "NumericalMethods/fitting/MPFitLinearAlgebra.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

MPFit::MPFit(ModelFunction model) : progress(Support::Progress::make(-1)), function(std::move(model)) {}

MPFitResult MPFit::fitData(const std::vector<double>& xValues, const std::vector<double>& yValues,
                           const std::optional<std::vector<double>>& errors,
                           const std::optional<std::vector<double>>& weights, const ParameterList& parameterList,
                           const std::optional<std::vector<double>>& external, bool beVerbose, int64_t unitCount,
                           double ftol, double xtol, double gtol) {
    // The progress total divides by the unit count: refuse zero before it.
    if (unitCount == 0) fail(MPFitError::Case::failedImproperInputParameters, "progressUnitCount must not be zero");
    progressUnitCount = unitCount;
    // maxIterations is read here, so it must be set before fitData is called. The division drops
    // the remainder: 200 iterations in units of 30 give a total of 6.
    progress->setTotalUnitCount(maxIterations / progressUnitCount);
    verbose = beVerbose;
    ftolerance = ftol;
    xtolerance = xtol;
    gtolerance = gtol;
    checkInputs(xValues, yValues, errors, weights, parameterList, external);
    return iterate();
}

double MPFit::euclideanNorm(const std::vector<double>& v) const {
    return MPFitLinearAlgebra::euclideanNorm(v, fastNorm);
}

std::shared_ptr<spdlog::logger> MPFit::logger() const {
    return Support::logger(asyncForm_ ? "NumericalMethods.AsyncMPFit" : "NumericalMethods.MPFit");
}

// Used on success and on failure alike, so that an observer of the progress sees it end in both
// cases.
void MPFit::markProgressComplete() const { progress->setCompletedUnitCount(progress->totalUnitCount()); }

void MPFit::fail(MPFitError::Case errorCase, const std::string& message,
                 std::shared_ptr<ParameterInfo> parameter) const {
    logger()->error("{}", message);
    markProgressComplete();
    throw MPFitError(errorCase, message, std::move(parameter));
}

} // namespace NumericalMethods

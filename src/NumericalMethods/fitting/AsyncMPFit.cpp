/*
 * Runs a synchronous fitter on a thread of its own and hands the outcome back through a future.
 * The mutex is held for the whole fit, so later fits, status reads and property changes queue
 * behind it, while the progress pointer is atomic and can be read meanwhile. Errors of the inner
 * fitter are rethrown as the nested twin type.
 */
#include "NumericalMethods/fitting/AsyncMPFit.hpp"

namespace NumericalMethods {

AsyncMPFit::MPFitError::MPFitError(Case errorCase, std::string message, std::shared_ptr<ParameterInfo> parameter)
    : Support::Error(NumericalMethods::MPFitError::caseName(errorCase),
                     NumericalMethods::MPFitError::description(errorCase)),
      case_(errorCase), message_(std::move(message)), parameter_(std::move(parameter)) {}

AsyncMPFit::AsyncMPFit(MPFit::ModelFunction function) : fit_(std::move(function)) {
    fit_.asyncForm_ = true;
    progress_.store(fit_.progress);
}

std::shared_ptr<AsyncMPFit> AsyncMPFit::make(MPFit::ModelFunction function) {
    return std::make_shared<AsyncMPFit>(std::move(function));
}

AsyncMPFit::MPFitStatus AsyncMPFit::fitStatus() const {
    std::scoped_lock lock(mutex_);
    // The cast relies on both enumerations having the same values in the same order; change them
    // together.
    return static_cast<MPFitStatus>(fit_.fitStatus);
}

std::future<MPFitResult> AsyncMPFit::fitData(std::vector<double> x, std::vector<double> y,
                                             std::optional<std::vector<double>> errors,
                                             std::optional<std::vector<double>> weights,
                                             MPFit::ParameterList parameterInfo,
                                             std::optional<std::vector<double>> externalParameters, bool verbose,
                                             int64_t progressUnitCount, double ftol, double xtol, double gtol,
                                             std::stop_token stopToken) {
    // The shared pointer keeps the fitter alive until the thread ends, so the object must already
    // be owned by one, as make ensures.
    auto self = shared_from_this();
    return std::async(std::launch::async, [self, x = std::move(x), y = std::move(y), errors = std::move(errors),
                                           weights = std::move(weights), parameterInfo = std::move(parameterInfo),
                                           externalParameters = std::move(externalParameters), verbose,
                                           progressUnitCount, ftol, xtol, gtol, stopToken]() {
        std::scoped_lock lock(self->mutex_);
        // Set anew under the lock for each fit, so a fit answers to its own caller's token and not
        // to an earlier one.
        self->fit_.checkTaskCancellation_ = [stopToken] {
            if (stopToken.stop_requested()) throw CancellationError();
        };
        try {
            return self->fit_.fitData(x, y, errors, weights, parameterInfo, externalParameters, verbose,
                                      progressUnitCount, ftol, xtol, gtol);
        } catch (const NumericalMethods::MPFitError& error) {
            // Inside this class the name means the nested type. A CancellationError is not caught
            // here and reaches the future as it is.
            throw MPFitError(error.errorCase(), error.message(), error.parameter());
        }
    });
}

} // namespace NumericalMethods

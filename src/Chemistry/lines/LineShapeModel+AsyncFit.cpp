// The asynchronous forms of the line fits: every fitter run on the
// asynchronous fitter, the caller's stop token checked before each run.
#include <cmath>
#include <future>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "Chemistry/lines/ShapeInfo.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

using NumericalMethods::AsyncMPFit;

// Stops by throwing, so a cancelled task ends through its future: the exception comes out of the
// caller's get().
void checkCancellation(const std::stop_token& stop) {
    if (stop.stop_requested()) throw AsyncMPFit::CancellationError();
}

// Does one complete fitter run and blocks until it ends, which is why it is called from tasks that
// already have their own thread. The last field of the result is chi-square per degree of freedom:
// 90 with 45 degrees of freedom gives 2.
LineShapeFitResult runAsync(const NumericalMethods::MPFit::ModelFunction& function, const std::vector<double>& times,
                            const std::vector<double>& amplitudes, const std::vector<double>& errors,
                            const NumericalMethods::MPFit::ParameterList& infos,
                            const std::optional<std::vector<double>>& privateData, bool verbose, int64_t pending,
                            const std::shared_ptr<Support::Progress>& progress, const std::stop_token& stop) {
    checkCancellation(stop);
    const auto fitter = AsyncMPFit::make(function);
    // The run's progress is attached before the data are handed over, so the parent follows the
    // run from its start; pending is the share of the parent's units this run fills.
    if (progress)
        fitter->withProperties([&](NumericalMethods::MPFit& fit) { progress->addChild(fit.progress, pending); });
    const auto result =
        fitter->fitData(times, amplitudes, errors, std::nullopt, infos, privateData, verbose, 10, 1e-10, 1e-10, 1e-10,
                        stop)
            .get();
    return {result.parameters, result.parameterErrors, result.degreesOfFreedom,
            result.chiSquare / double(result.degreesOfFreedom)};
}

} // namespace

namespace NoiseModel {

// A Gaussian noise model needs a single run with errors known beforehand. For other models the
// errors depend on the curve itself, so a first run is followed by refits, each weighted by the
// curve of the run before.
std::future<LineShapeFitResult> fitAsync(LineShapeNoiseModel model, NumericalMethods::MPFit::ModelFunction function,
                                         std::vector<double> times, std::vector<double> amplitudes,
                                         NumericalMethods::MPFit::ParameterList parameterInfo,
                                         std::optional<std::vector<double>> privateData, int64_t iterations,
                                         bool verbose, double noiseLevel, double countsPerUnit,
                                         std::shared_ptr<Support::Progress> progress, std::stop_token stop) {
    // The task may outlive this call, so the lambda holds copies of the arguments. A future from
    // std::async waits in its destructor, so a caller that drops it blocks until the fit has
    // ended.
    return std::async(std::launch::async, [=] {
        const auto deviations = errors(model, amplitudes, noiseLevel, countsPerUnit);
        if (model == LineShapeNoiseModel::gaussian)
            return runAsync(function, times, amplitudes, deviations, parameterInfo, privateData, verbose, 100, progress,
                            stop);
        // Splits 100 progress units over the first run and the refits: 4 iterations give five runs
        // of 20 units, 2 iterations give three runs of 33.
        const int64_t pending = std::llround(100.0 / double(iterations + 1));
        auto current = runAsync(function, times, amplitudes, deviations, parameterInfo, privateData, verbose, pending,
                                progress, stop);
        // The refits need new start values, and these go into fresh ShapeInfo objects; the
        // caller's own objects are not written by this loop.
        NumericalMethods::MPFit::ParameterList working;
        for (const auto& info : parameterInfo) {
            auto copy = std::make_shared<ShapeInfo>();
            copy->update(*info);
            working.push_back(std::move(copy));
        }
        constexpr double ceiling = 1e8;
        const double scale = 1.0 / std::sqrt(countsPerUnit);
        static const auto log = Support::namedLogger<"Chemistry">();
        // At least one refit is done, even when iterations is 0 or negative.
        for (int64_t i = 1; i <= std::max<int64_t>(iterations, 1); ++i) {
            const auto curve = function(times, current.parameters, privateData);
            std::vector<double> refit(curve.size());
            // A point's error is the square root of the fitted curve over countsPerUnit, but at
            // least noiseLevel: a curve value of 0.04 with 100 counts per unit gives 0.02, and a
            // value of 0 gives noiseLevel. The upper bound is raised to noiseLevel if that is
            // larger, because std::clamp needs its bounds in order.
            for (size_t k = 0; k < curve.size(); ++k)
                refit[k] = std::clamp(std::sqrt(std::abs(curve[k])) * scale, noiseLevel, std::max(noiseLevel, ceiling));
            // Each refit starts from the parameters just found, so only the change in the errors
            // is left to work out.
            for (size_t k = 0; k < working.size() && k < current.parameters.size(); ++k)
                working[k]->setValue(current.parameters[k]);
            current = runAsync(function, times, amplitudes, refit, working, privateData, verbose, pending, progress,
                               stop);
            log->info(" iteration {}: chi2: {:f}", i, current.reducedChiSquare);
        }
        return current;
    });
}

} // namespace NoiseModel

std::future<LineShapeFitResult> LineShapeModel::fitAsync(std::vector<double> times, std::vector<double> amplitudes,
                                                         LineShapeNoiseModel noiseModel, double noiseLevel,
                                                         double countsPerUnit, ParameterInfos infos,
                                                         std::optional<std::vector<double>> privateData, bool verbose,
                                                         std::shared_ptr<Support::Progress> progress,
                                                         std::stop_token stop) const {
    // The task works on a copy of the model, so this object may be destroyed while the fit runs.
    const LineShapeModel model = *this;
    return std::async(std::launch::async, [=] {
        // The first private value, truncated, is the number of lines, and the parameter list holds
        // one block per line: two lines of a model with 4 parameters need 8 infos. A mismatch is
        // thrown inside the task and so appears at get(), not at this call.
        const int64_t lines = privateData && !privateData->empty() ? int64_t(std::trunc(privateData->front())) : 1;
        const int64_t required = model.parameterCount() * lines;
        if (int64_t(infos.size()) != required)
            throw AsyncMPFit::MPFitError(NumericalMethods::MPFitError::Case::failedImproperInputParameters,
                                         "Incorrect parameterInfo dimension: have " + std::to_string(infos.size()) +
                                             ", need: " + std::to_string(required));
        checkCancellation(stop);
        const auto function = [model](const std::vector<double>& x, const std::vector<double>& p,
                                      const std::optional<std::vector<double>>& data) {
            return model.profile(x, p, data ? std::span<const double>(*data) : std::span<const double>());
        };
        LineShapeFitResult result;
        try {
            result = NoiseModel::fitAsync(noiseModel, function, times, amplitudes, infos, privateData, 4, verbose,
                                          noiseLevel, countsPerUnit, progress, stop)
                         .get();
        } catch (const std::exception& error) {
            throw LineShapeModelError::failedProfileFit("Fit to " + std::string(model.description()) +
                                                        " has failed: " + error.what());
        }
        // Runs before the infos are written: a fit with non-finite parameters leaves them as they
        // are, and weights rescaled by the check are the ones handed back.
        model.checkFit(result);
        // A stop requested after the last run still counts, and the fitted values are then not
        // written to the infos. This call is outside the try block, so the cancellation is not
        // reworded as a failed fit.
        checkCancellation(stop);
        // The list was copied but its elements are pointers, so the fitted values reach the
        // caller's own objects.
        for (size_t i = 0; i < result.parameters.size() && i < infos.size(); ++i)
            infos[i]->setValue(result.parameters[i]);
        Support::namedLogger<"Chemistry">()->info("");
        model.logFit(result);
        return result;
    });
}

} // namespace Chemistry

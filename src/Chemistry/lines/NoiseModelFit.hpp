#pragma once
// The one synchronous noise-model fit of line profiles, shared by the
// line-shape models and the event records (each with its own parameter
// description class and logger). Gaussian noise: one fitter run with the
// given deviations (100 progress units). Poisson noise: a first run with the
// deviations of the measured amplitudes, then `iterations` refits, each
// weighted by the previous fit's model curve (√|model|/√k, never below the
// noise level) and started from its parameters on copies of the descriptions
// (the caller's descriptions keep their values); each run is worth
// round(100 / (iterations + 1)) progress units and each refit is logged. The
// result is the last refit's, whatever its chi-square; a cancelled progress
// ends the refits after the current one. A Poisson fit needs at least one
// refit and a positive count per unit. The fitter's errors pass through.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <spdlog/spdlog.h>

#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"

namespace Chemistry::NoiseModel {

// √|y|/√(counts per unit), never below the noise level.
inline std::vector<double> poissonDeviations(std::span<const double> values, double noiseLevel, double countsPerUnit) {
    const double scale = 1.0 / std::sqrt(countsPerUnit);
    std::vector<double> deviations(values.size());
    std::transform(values.begin(), values.end(), deviations.begin(),
                   [&](double y) { return std::max(std::sqrt(std::abs(y)) * scale, noiseLevel); });
    return deviations;
}

// One fitter run, its progress a child of `progress` for `pending` units.
inline LineShapeFitResult runFitter(const NumericalMethods::MPFit::ModelFunction& function,
                                    const std::vector<double>& x, const std::vector<double>& y,
                                    const std::vector<double>& deviations,
                                    const NumericalMethods::MPFit::ParameterList& infos,
                                    const std::optional<std::vector<double>>& externalParameters, bool verbose,
                                    int64_t progressStep, int64_t pending,
                                    const std::shared_ptr<Support::Progress>& progress) {
    NumericalMethods::MPFit fitter(function);
    if (progress) progress->addChild(fitter.progress, pending);
    const auto result = fitter.fitData(x, y, deviations, std::nullopt, infos, externalParameters, verbose, progressStep,
                                       1e-10, 1e-10, 1e-10);
    return {result.parameters, result.parameterErrors, result.degreesOfFreedom,
            result.chiSquare / double(result.degreesOfFreedom)};
}

template <typename Description>
LineShapeFitResult noiseModelFit(bool poisson, const NumericalMethods::MPFit::ModelFunction& function,
                                 const std::vector<double>& x, const std::vector<double>& y,
                                 const NumericalMethods::MPFit::ParameterList& parameterInfo,
                                 const std::optional<std::vector<double>>& externalParameters, int64_t iterations,
                                 bool verbose, double noiseLevel, double countsPerUnit,
                                 const std::shared_ptr<Support::Progress>& progress, spdlog::logger& log) {
    using NumericalMethods::MPFitError;
    if (!poisson)
        return runFitter(function, x, y, std::vector<double>(y.size(), noiseLevel), parameterInfo, externalParameters,
                         verbose, 10, 100, progress);
    if (iterations < 1)
        throw MPFitError(MPFitError::Case::failedImproperInputParameters,
                         "A Poisson noise fit needs at least one iteration");
    if (!(countsPerUnit > 0))
        throw MPFitError(MPFitError::Case::failedImproperInputParameters,
                         "A Poisson noise fit needs a positive count per unit");

    const int64_t pending = std::llround(100.0 / double(iterations + 1));
    auto current = runFitter(function, x, y, poissonDeviations(y, noiseLevel, countsPerUnit), parameterInfo,
                             externalParameters, verbose, 10, pending, progress);
    NumericalMethods::MPFit::ParameterList working;
    working.reserve(parameterInfo.size());
    for (const auto& info : parameterInfo) {
        auto copy = std::make_shared<Description>();
        copy->update(*info);
        working.push_back(std::move(copy));
    }
    for (int64_t i = 1; i <= iterations; ++i) {
        const auto curve = function(x, current.parameters, externalParameters);
        const auto deviations = poissonDeviations(curve, noiseLevel, countsPerUnit);
        for (size_t k = 0; k < working.size() && k < current.parameters.size(); ++k)
            working[k]->setValue(current.parameters[k]);
        current = runFitter(function, x, y, deviations, working, externalParameters, verbose, 1, pending, progress);
        log.info(" iteration {}: chi2: {:f}", i, current.reducedChiSquare);
        if (progress && progress->isCancelled()) break;
    }
    return current;
}

} // namespace Chemistry::NoiseModel

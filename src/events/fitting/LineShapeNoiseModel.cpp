/*
 * Turns a noise model into per-point uncertainties and passes line-shape fits on to the shared
 * Chemistry fitter. The double overload of errors leaves its Poisson case to that library, while
 * the float overload works it out here. The fit does not call errors: it hands over the noise
 * level and counts per unit, with the model reduced to a Poisson flag.
 */
#include "events/fitting/LineShapeNoiseModel.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/NoiseModelFit.hpp"
#include "events/EventsLog.hpp"

namespace Events {

std::string_view description(LineShapeNoiseModel model) { return Support::text(model); }

std::vector<double> errors(LineShapeNoiseModel model, const std::vector<double>& values, double noiseLevel,
                           double countsPerUnit) {
    if (model == LineShapeNoiseModel::gaussian) return std::vector<double>(values.size(), noiseLevel);
    return Chemistry::NoiseModel::poissonDeviations(values, noiseLevel, countsPerUnit);
}

std::vector<float> errors(LineShapeNoiseModel model, const std::vector<float>& values, double noiseLevel,
                          double countsPerUnit) {
    const float level = float(noiseLevel);
    if (model == LineShapeNoiseModel::gaussian) return std::vector<float>(values.size(), level);
    // With 4 counts per unit the factor is 0.5, so a value of 100 gets 10 · 0.5 = 5, or 6 if the
    // noise level is 6.
    const float scale = float(1.0 / std::sqrt(countsPerUnit));
    std::vector<float> result(values.size());
    // The absolute value keeps the root real for samples below zero, and a positive noise level
    // keeps a zero sample from getting a zero uncertainty.
    std::transform(values.begin(), values.end(), result.begin(),
                   [&](float v) { return std::max(std::sqrt(std::abs(v)) * scale, level); });
    return result;
}

LineShapeNoiseFitResult fit(LineShapeNoiseModel noiseModel, const NumericalMethods::MPFit::ModelFunction& model,
                            const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<std::shared_ptr<ShapeInfo>>& parameterInfo,
                            const std::optional<std::vector<double>>& externalParameters, int64_t iterations,
                            const std::shared_ptr<Support::Progress>& progress, double noiseLevel,
                            double countsPerUnit) {
    const NumericalMethods::MPFit::ParameterList infos(parameterInfo.begin(), parameterInfo.end());
    return Chemistry::NoiseModel::noiseModelFit<ShapeInfo>(noiseModel == LineShapeNoiseModel::poisson, model, x, y,
                                                           infos, externalParameters, iterations, false, noiseLevel,
                                                           countsPerUnit, progress, *moduleLog());
}

} // namespace Events

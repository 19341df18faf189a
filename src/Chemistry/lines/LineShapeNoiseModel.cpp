#include "Chemistry/lines/LineShapeNoiseModel.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/ShapeInfo.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry::NoiseModel {

namespace {

// √|y|/√(counts per unit), never below the noise level.
std::vector<double> poissonErrors(std::span<const double> values, double noiseLevel, double countsPerUnit) {
    const double scale = 1.0 / std::sqrt(countsPerUnit);
    std::vector<double> errors(values.size());
    std::transform(values.begin(), values.end(), errors.begin(),
                   [&](double y) { return std::max(std::sqrt(std::abs(y)) * scale, noiseLevel); });
    return errors;
}

LineShapeFitResult run(const NumericalMethods::MPFit::ModelFunction& function, const std::vector<double>& times,
                       const std::vector<double>& amplitudes, const std::vector<double>& errors,
                       const NumericalMethods::MPFit::ParameterList& infos,
                       const std::optional<std::vector<double>>& privateData, bool verbose, int64_t granularity,
                       int64_t pending, const std::shared_ptr<Support::Progress>& progress) {
    NumericalMethods::MPFit fitter(function);
    if (progress) progress->addChild(fitter.progress, pending);
    const auto result = fitter.fitData(times, amplitudes, errors, std::nullopt, infos, privateData, verbose,
                                       granularity, 1e-10, 1e-10, 1e-10);
    return {result.parameters, result.parameterErrors, result.degreesOfFreedom,
            result.chiSquare / double(result.degreesOfFreedom)};
}

} // namespace

std::optional<LineShapeNoiseModel> fromRawValue(int64_t raw) {
    if (raw == 0) return LineShapeNoiseModel::gaussian;
    if (raw == 1) return LineShapeNoiseModel::poisson;
    return std::nullopt;
}

std::string_view description(LineShapeNoiseModel model) {
    return model == LineShapeNoiseModel::gaussian ? "Gaussian" : "Poisson";
}

std::vector<double> errors(LineShapeNoiseModel model, std::span<const double> amplitudes, double noiseLevel,
                           double countsPerUnit) {
    if (model == LineShapeNoiseModel::gaussian) return std::vector<double>(amplitudes.size(), noiseLevel);
    return poissonErrors(amplitudes, noiseLevel, countsPerUnit);
}

LineShapeFitResult fit(LineShapeNoiseModel model, const NumericalMethods::MPFit::ModelFunction& function,
                       const std::vector<double>& times, const std::vector<double>& amplitudes,
                       const NumericalMethods::MPFit::ParameterList& parameterInfo,
                       const std::optional<std::vector<double>>& privateData, int64_t iterations, bool verbose,
                       double noiseLevel, double countsPerUnit, const std::shared_ptr<Support::Progress>& progress) {
    const auto deviations = errors(model, amplitudes, noiseLevel, countsPerUnit);
    if (model == LineShapeNoiseModel::gaussian)
        return run(function, times, amplitudes, deviations, parameterInfo, privateData, verbose, 10, 100, progress);

    const int64_t pending = std::llround(100.0 / double(iterations + 1));
    auto current = run(function, times, amplitudes, deviations, parameterInfo, privateData, verbose, 10, pending,
                       progress);
    NumericalMethods::MPFit::ParameterList working;
    for (const auto& info : parameterInfo) {
        auto copy = std::make_shared<ShapeInfo>();
        copy->update(*info);
        working.push_back(std::move(copy));
    }
    static const auto log = Support::logger("Chemistry");
    for (int64_t i = 1; i <= std::max<int64_t>(iterations, 1); ++i) {
        const auto curve = function(times, current.parameters, privateData);
        const auto refitErrors = poissonErrors(curve, noiseLevel, countsPerUnit);
        for (size_t k = 0; k < working.size() && k < current.parameters.size(); ++k)
            working[k]->setValue(current.parameters[k]);
        current = run(function, times, amplitudes, refitErrors, working, privateData, verbose, 1, pending, progress);
        log->info(" iteration {}: chi2: {:f}", i, current.reducedChiSquare);
        if ((progress && progress->isCancelled()) || i >= iterations) break;
    }
    return current;
}

} // namespace Chemistry::NoiseModel

/*
 * Maps a noise model to per-point deviations or to a complete fit. Gaussian deviations are filled
 * in directly, while the Poisson ones and the fit itself are delegated to shared helpers, with the
 * fit instantiated for ShapeInfo.
 */
#include "Chemistry/lines/LineShapeNoiseModel.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/NoiseModelFit.hpp"
#include "Chemistry/lines/ShapeInfo.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry::NoiseModel {

// Raw values other than 0 and 1 give nullopt, so a stored number is never cast unchecked into the
// enum.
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
    // Only the number of amplitudes matters here: three amplitudes at noise level 0.2 give {0.2,
    // 0.2, 0.2}, and countsPerUnit is ignored.
    if (model == LineShapeNoiseModel::gaussian) return std::vector<double>(amplitudes.size(), noiseLevel);
    return poissonDeviations(amplitudes, noiseLevel, countsPerUnit);
}

LineShapeFitResult fit(LineShapeNoiseModel model, const NumericalMethods::MPFit::ModelFunction& function,
                       const std::vector<double>& times, const std::vector<double>& amplitudes,
                       const NumericalMethods::MPFit::ParameterList& parameterInfo,
                       const std::optional<std::vector<double>>& privateData, int64_t iterations, bool verbose,
                       double noiseLevel, double countsPerUnit, const std::shared_ptr<Support::Progress>& progress) {
    static const auto log = Support::namedLogger<"Chemistry">();
    // The model is reduced to a flag, true for Poisson.
    return noiseModelFit<ShapeInfo>(model == LineShapeNoiseModel::poisson, function, times, amplitudes, parameterInfo,
                                    privateData, iterations, verbose, noiseLevel, countsPerUnit, progress, *log);
}

} // namespace Chemistry::NoiseModel

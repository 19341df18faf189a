#pragma once
// How the uncertainty of each amplitude of a line-shape fit is obtained, and
// the fit it drives: `gaussian` gives every point the noise level and runs one
// fit; `poisson` gives √|y|/√(counts per unit), never below the noise level,
// and refits `iterations` times, each time weighted by the previous model
// curve (Chemistry/lines/NoiseModelFit.hpp). Keyed coding: the bare raw value
// (0, 1). Distinct from the line-shape models' Chemistry::LineShapeNoiseModel.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "events/fitting/ShapeInfo.hpp"

namespace Events {

enum class LineShapeNoiseModel { gaussian, poisson };

// Parameters, their one-sigma errors, degrees of freedom and chi-square ÷ degrees of freedom.
using LineShapeNoiseFitResult = Chemistry::LineShapeFitResult;

// "Gaussian", "Poisson".
std::string_view description(LineShapeNoiseModel model);

std::vector<double> errors(LineShapeNoiseModel model, const std::vector<double>& values, double noiseLevel,
                           double countsPerUnit);
// The factor 1/√k is computed in double precision; it and the noise level are used as floats.
std::vector<float> errors(LineShapeNoiseModel model, const std::vector<float>& values, double noiseLevel,
                          double countsPerUnit);

// Fits `model` to (x, y) from the descriptions' start values and constraints;
// the fitter's errors (MPFitError) pass through. A Poisson fit needs
// iterations ≥ 1 and countsPerUnit > 0 (failedImproperInputParameters).
LineShapeNoiseFitResult fit(LineShapeNoiseModel noiseModel, const NumericalMethods::MPFit::ModelFunction& model,
                            const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<std::shared_ptr<ShapeInfo>>& parameterInfo,
                            const std::optional<std::vector<double>>& externalParameters, int64_t iterations,
                            const std::shared_ptr<Support::Progress>& progress, double noiseLevel,
                            double countsPerUnit);

} // namespace Events

template <> struct Support::EnumTable<Events::LineShapeNoiseModel> {
    using M = Events::LineShapeNoiseModel;
    static constexpr std::string_view name = "LineShapeNoiseModel";
    static constexpr std::array<EnumEntry<M, int64_t>, 2> entries{
        {{M::gaussian, 0, "Gaussian"}, {M::poisson, 1, "Poisson"}}};
};

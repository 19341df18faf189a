#pragma once
// The noise of a line profile's amplitudes and the weighted least-squares
// fit it implies. Gaussian noise: one standard deviation for every point and
// one fitter run. Poisson noise: deviations √|y|/√(counts per unit), never
// below the noise level, first from the measured amplitudes, then (for each
// of `iterations` refits) from the previous fit's model curve; the refits
// work on copies of the parameter descriptions. Coded as its raw value.

#include <array>
#include <future>
#include <stop_token>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Chemistry {

enum class LineShapeNoiseModel { gaussian = 0, poisson = 1 };

struct LineShapeFitResult {
    std::vector<double> parameters;
    std::vector<double> parameterErrors;
    int64_t degreesOfFreedom = 0;
    double reducedChiSquare = 0; // chi-square / degrees of freedom
};

namespace NoiseModel {

constexpr std::array<LineShapeNoiseModel, 2> allCases{LineShapeNoiseModel::gaussian, LineShapeNoiseModel::poisson};
std::optional<LineShapeNoiseModel> fromRawValue(int64_t raw);
std::string_view description(LineShapeNoiseModel model); // "Gaussian", "Poisson"

// The standard deviation of each amplitude.
std::vector<double> errors(LineShapeNoiseModel model, std::span<const double> amplitudes, double noiseLevel,
                           double countsPerUnit);

// Fits `function` to the amplitudes; the fitter's errors (MPFitError) pass through.
LineShapeFitResult fit(LineShapeNoiseModel model, const NumericalMethods::MPFit::ModelFunction& function,
                       const std::vector<double>& times, const std::vector<double>& amplitudes,
                       const NumericalMethods::MPFit::ParameterList& parameterInfo,
                       const std::optional<std::vector<double>>& privateData, int64_t iterations, bool verbose,
                       double noiseLevel, double countsPerUnit, const std::shared_ptr<Support::Progress>& progress);

// The same on its own thread, every fitter run on the asynchronous fitter
// with the stop token checked before it; refit deviations also at most 1e8.
std::future<LineShapeFitResult> fitAsync(LineShapeNoiseModel model, NumericalMethods::MPFit::ModelFunction function,
                                         std::vector<double> times, std::vector<double> amplitudes,
                                         NumericalMethods::MPFit::ParameterList parameterInfo,
                                         std::optional<std::vector<double>> privateData, int64_t iterations,
                                         bool verbose, double noiseLevel, double countsPerUnit,
                                         std::shared_ptr<Support::Progress> progress, std::stop_token stop = {});

} // namespace NoiseModel

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::LineShapeNoiseModel> {
    using E = Chemistry::LineShapeNoiseModel;
    static constexpr std::string_view name = "LineShapeNoiseModel";
    static constexpr std::array<EnumEntry<E, int64_t>, 2> entries{{{E::gaussian, 0, "gaussian"}, {E::poisson, 1, "poisson"}}};
};

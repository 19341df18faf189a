#pragma once
// The grid-feature fit: default parameter constraints per feature shape, start
// values and limits from estimates, rescaling between charge units, and the
// constrained least-squares fit of the feature model to a recorded signal.
// Times in seconds from the impact, amplitudes and noise of the fit in
// femtocoulombs, grid positions in metres.

#include <memory>
#include <optional>
#include <vector>

#include "Instruments/definitions/GridFeatureType.hpp"
#include "NumericalMethods/fitting/MPFitResult.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace Instruments {

using GridParameters = std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>>;
using GridFeatureFitResult = NumericalMethods::MPFitResult;

// New parameters (three for a triangle, seven for the QP shapes); none for `none`.
std::optional<GridParameters> defaultParameterInfos(GridFeatureType type);
// Sets start values and limits of `parameters` before a fit. With estimates
// (previous fitted values) each parameter starts there; otherwise from the
// feature time (triangle speed) and charge (coulombs). The baseline range is
// ± the noise (coulombs) or ±0.1 fC with `defaultBaselineRange`, around the
// estimate when there is one. Lists shorter than the shape's parameters are
// left unchanged.
void parameterInfos(GridFeatureType type, const GridParameters& parameters,
                    const std::optional<std::vector<double>>& estimates, const std::vector<double>& gridPositions,
                    std::optional<double> featureTime, std::optional<double> featureCharge, double noise,
                    bool defaultBaselineRange);
// Multiplies the charge and the baseline entries by `factor`.
void scaleParameters(GridFeatureType type, std::vector<double>& values, double factor);
// None for `none`; throws the fitter's error.
std::optional<GridFeatureFitResult> fit(GridFeatureType type, const std::vector<double>& times,
                                        const std::vector<double>& amplitudes, const GridParameters& parameters,
                                        const std::vector<double>& gridPositions,
                                        const std::shared_ptr<Support::Progress>& progress, double noise);

} // namespace Instruments

/*
 * Prepares the parameters of a grid-signal fit and runs the least-squares fitter on them.
 * defaultParameterInfos creates the parameter objects, parameterInfos then changes them in place
 * for a given signal, and fit passes them to MPFit with the model that modelFunction picks. The
 * steps rely on one order of parameters: speed, charge, baseline and, for the seven-parameter
 * shapes, two entry coordinates and two angles.
 */
#include "Instruments/definitions/GridFeatureFit.hpp"

#include <cmath>

#include <fmt/format.h>

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Instruments {

namespace {

size_t parameterCount(GridFeatureType type) {
    switch (type) {
    case GridFeatureType::none: return 0;
    case GridFeatureType::triangle: return 3;
    default: return 7;
    }
}

// Changes the shared object itself, so other holders of the pointer see the new values. The fixed
// flag stays as it was.
void set(const std::shared_ptr<NumericalMethods::ParameterInfo>& p, double value, double lower, double upper) {
    p->setValue(value);
    p->setLimits({lower, upper});
}

} // namespace

std::optional<GridParameters> defaultParameterInfos(GridFeatureType type) {
    if (type == GridFeatureType::none) return std::nullopt;
    struct Row {
        double value;
        bool fixed;
        double lower, upper;
    };
    // Rows follow the order of parameterNames, in m/s, fC, fC, metres and degrees. A triangle
    // takes the first three, which are free; entry point and angles start out fixed.
    static constexpr Row rows[] = {{5000, false, 0, 30000}, {0, false, 0.1, 100}, {0, false, -0.1, 0.1},
                                   {0, true, -0.1, 0.1},    {0, true, -0.1, 0.1},  {0, true, -40, 40},
                                   {0, true, -40, 40}};
    GridParameters parameters;
    for (size_t i = 0; i < parameterCount(type); ++i) {
        NumericalMethods::ParameterInfo::Arguments arguments;
        arguments.value = rows[i].value;
        arguments.fixed = rows[i].fixed;
        arguments.limited = {true, true};
        arguments.limits = {rows[i].lower, rows[i].upper};
        parameters.push_back(NumericalMethods::ParameterInfo::make(arguments));
    }
    return parameters;
}

void parameterInfos(GridFeatureType type, const GridParameters& p, const std::optional<std::vector<double>>& estimates,
                    const std::vector<double>& gridPositions, std::optional<double> featureTime,
                    std::optional<double> featureCharge, double noise, bool defaultBaselineRange) {
    const size_t count = parameterCount(type);
    // Checked before the first change, so a short list is never partly updated.
    if (count == 0 || p.size() < count) return;
    // The noise comes in coulombs and the baseline is in femtocoulombs: 5e-17 C gives ±0.05 fC.
    const double baselineHalfRange = defaultBaselineRange ? 0.1 : noise * 1e15;
    // Estimates with too few entries are ignored, and the start values come from the feature time
    // and charge instead.
    if (estimates && estimates->size() >= count) {
        const auto& e = *estimates;
        set(p[0], e[0], 0.9 * e[0], 1.1 * e[0]);
        set(p[1], e[1], 0.7 * e[1], 1.3 * e[1]);
        // The baseline range lies around the estimate, in femtocoulombs as without estimates.
        set(p[2], e[2], e[2] - baselineHalfRange, e[2] + baselineHalfRange);
        // Entry point and angles get a new start value only; their limits stay as they are.
        for (size_t i = 3; i < count; ++i) p[i]->setValue(e[i]);
        return;
    }
    // The namespace is needed because the local variable hides the function of the same name. The
    // result is empty for other shapes than the triangle or fewer than two grids, and the general
    // 5000 m/s start then applies.
    const auto speed = featureTime ? Instruments::speed(type, *featureTime, gridPositions) : std::nullopt;
    if (type == GridFeatureType::triangle && speed)
        set(p[0], *speed, 0.9 * *speed, 1.1 * *speed);
    else
        set(p[0], 5000, 0, 30000);
    if (featureCharge) {
        // From coulombs to femtocoulombs: 2e-15 C starts at 2 fC with limits 1.4 and 2.6.
        const double q = *featureCharge * 1e15;
        set(p[1], q, 0.7 * q, 1.3 * q);
    } else {
        set(p[1], 1.0, 0.1, 100);
    }
    set(p[2], 0, -baselineHalfRange, baselineHalfRange);
    for (size_t i = 3; i < count; ++i) p[i]->setValue(0);
}

// Speed, entry point and angles do not depend on the charge unit and keep their values.
void scaleParameters(GridFeatureType type, std::vector<double>& values, double factor) {
    if (type == GridFeatureType::none || values.size() < 3) return;
    values[1] *= factor;
    values[2] *= factor;
}

std::optional<GridFeatureFitResult> fit(GridFeatureType type, const std::vector<double>& times,
                                        const std::vector<double>& amplitudes, const GridParameters& parameters,
                                        const std::vector<double>& gridPositions,
                                        const std::shared_ptr<Support::Progress>& progress, double noise) {
    const auto model = modelFunction(type);
    if (!model) return std::nullopt;
    NumericalMethods::MPFit fitter([model = *model](const std::vector<double>& x, const std::vector<double>& a,
                                                    const std::optional<std::vector<double>>& extra) {
        return model(x, a, extra);
    });
    // The fitter reports to its own child progress, which counts for 10 units of the caller's.
    if (progress) {
        fitter.progress = Support::Progress::make();
        progress->addChild(fitter.progress, 10);
    }
    // Each sample gets the same error, so all weigh equally in the fit.
    const std::vector<double> errors(times.size(), noise);
    const auto log = Support::namedLogger<"Instruments">();
    // Runs on success and on failure, so the caller's progress does not stay unfinished when the
    // fit throws.
    const auto complete = [&] {
        if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
    };
    try {
        auto result = fitter.fitData(times, amplitudes, errors, std::nullopt, parameters, gridPositions, false, 1,
                                     1e-10, 1e-10, 1e-10);
        log->info("fit a: {} errors: {}", NumericalMethods::doublesDescription(result.parameters),
                  NumericalMethods::doublesDescription(result.parameterErrors));
        complete();
        return result;
    } catch (...) {
        log->error("MPFit failed");
        complete();
        throw;
    }
}

} // namespace Instruments

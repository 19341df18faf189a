/*
 * Fits a velocity grid's waveform and derives speed, charge, impact time and grid geometry from
 * the stored fit. The fit removes baseline and trend, works in femtocoulombs and on times relative
 * to a reference, and writes its parameters into the waveform. The readers keep no state of their
 * own: they go back to those parameters on each call, so they return nullopt until a fit has
 * marked the waveform as fitted. Parameter 0 is the speed in metres per second; parameters 1 and 2
 * are charges in femtocoulombs.
 */
#include "events/auxiliary/GridSensorDefinition+Waveform.hpp"

#include <cmath>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"
#include "Instruments/definitions/GridFeatureFit.hpp"
#include "Instruments/definitions/GridFeatureType.hpp"
#include "Waveforms/TrendingModel.hpp"
#include "events/EventsLog.hpp"
#include "events/auxiliary/AuxiliaryErrors.hpp"

namespace Events {

namespace {

using DovArerevid::AuxiliaryProcessingError;
using Instruments::GridFeatureType;
using Instruments::GridSensorDefinition;

void complete(Support::Progress& progress) { progress.setCompletedUnitCount(progress.totalUnitCount()); }

// Shared path of the waveform overloads below: the impact time comes from the fitted speed, and
// the geometry is evaluated for the sensor's own feature type. No usable fit gives nullopt.
std::optional<std::vector<double>> atImpactTime(const GridSensorDefinition& sensor, const Waveforms::Waveform& waveform,
                                                const GridGeometry& geometry) {
    const auto result = fitResult(sensor, waveform);
    if (!result) return std::nullopt;
    return geometry(sensor, sensor.featureType, result->impactTime);
}

} // namespace

std::optional<double> triangleImpactTime(const GridSensorDefinition& sensor, GridFeatureType type, double speed) {
    return Instruments::timeToTarget(type, CustomUnits::metersPerSecond(speed), sensor.gridPositions());
}

std::optional<std::vector<double>> fitWindow(const GridSensorDefinition& sensor, GridFeatureType type,
                                             double impactTime) {
    const auto window = Instruments::featureWindow(type, impactTime, sensor.gridPositions());
    if (!window) return std::nullopt;
    return std::vector<double>{window->first, window->second};
}

std::optional<std::vector<double>> gridCrossingTimes(const GridSensorDefinition& sensor, GridFeatureType type,
                                                     double impactTime) {
    const auto positions = sensor.gridPositions();
    if (type != GridFeatureType::triangle || positions.size() < 2) return std::nullopt;
    // The second position and the impact time set the speed, and each crossing is -p / v, so a
    // negative position is crossed after time zero. With positions 0.1 and -0.2 and an impact time
    // of 0.002, v is 100 and the times are -0.001 and 0.002.
    const double v = std::abs(positions[1]) / std::abs(impactTime);
    std::vector<double> times;
    times.reserve(positions.size());
    for (const double p : positions)
        times.push_back(-p / v);
    return times;
}

void fit(GridSensorDefinition& sensor, Waveforms::Waveform& waveform,
         const std::optional<std::vector<double>>& timeRange, double referenceTime) {
    // An existing progress object is reused, so whoever already observes it stays connected; it is
    // also handed to the fitter.
    if (!sensor.progress) sensor.progress = Support::Progress::make();
    auto& progress = *sensor.progress;
    progress.setTotalUnitCount(10);
    // These types have nothing to fit here: the waveform stays untouched, but the progress still
    // completes, as it does at every exit below.
    if (sensor.featureType == GridFeatureType::none || sensor.featureType == GridFeatureType::rectangle) {
        complete(progress);
        return;
    }
    const auto data = waveform.timesAndPhysicalAmplitudesBetween(timeRange);
    if (!data || data->first.empty()) {
        static const std::string text = "No waveform data for the requested time range";
        moduleLog()->error(text);
        complete(progress);
        throw AuxiliaryProcessingError::insufficientData(text);
    }
    auto times = data->first;
    std::vector<float> amplitudes = data->second;
    const float baseline = waveform.physicalBaseline();
    for (auto& a : amplitudes)
        a -= baseline;
    // The trend must be evaluated before the times are shifted by referenceTime below. Its values
    // are scaled by the conversion factor to match the physical amplitudes, and a trend of another
    // length is skipped.
    if (const auto trend = Waveforms::trendValues(waveform.trendingModel(), times, waveform.trendingModelParameters());
        trend && trend->size() == amplitudes.size()) {
        const float factor = waveform.conversionFactor();
        for (size_t i = 0; i < amplitudes.size(); ++i)
            amplitudes[i] -= (*trend)[i] * factor;
    }
    // Amplitudes and noise take the same factor, so their ratio is unchanged: 2e-15 becomes 2.
    std::vector<double> femtocoulombs(amplitudes.size());
    for (size_t i = 0; i < amplitudes.size(); ++i)
        femtocoulombs[i] = double(amplitudes[i]) * 1e15;
    const double noise = double(waveform.physicalRmsNoise()) * 1e15;
    for (auto& t : times)
        t -= referenceTime;

    const auto infos = waveform.fitParametersInfo();
    if (!infos) {
        moduleLog()->error("fitParametersInfo are not provided");
        complete(progress);
        throw AuxiliaryProcessingError::fitConstraintsNotProvided();
    }
    std::optional<Instruments::GridFeatureFitResult> result;
    try {
        result = Instruments::fit(sensor.featureType, times, femtocoulombs, *infos, sensor.gridPositions(),
                                  sensor.progress, noise);
    } catch (...) {
        const auto converted = auxiliaryProcessingError(std::current_exception());
        complete(progress);
        throw converted;
    }
    // An empty result clears the flag and chi-square but leaves earlier parameters stored; the
    // readers test isFitted first, so they do not pick those up.
    if (!result || result->parameters.empty()) {
        waveform.setFitChi2(std::nullopt);
        waveform.setIsFitted(false);
    } else {
        waveform.setIsFitted(true);
        for (size_t i = 0; i < infos->size() && i < result->parameters.size(); ++i)
            (*infos)[i]->setValue(result->parameters[i]);
        waveform.setFitParametersInfo(infos);
        waveform.setFitParameters(result->parameters);
        waveform.setFitParameterUncertainties(result->parameterErrors);
        // Stored per degree of freedom: a chi-square of 12 with 6 degrees gives 2.
        waveform.setFitChi2(result->chiSquare / double(result->degreesOfFreedom));
    }
    complete(progress);
}

std::optional<GridSensorFitResult> fitResult(const GridSensorDefinition& sensor, const Waveforms::Waveform& waveform) {
    if (!waveform.isFitted()) return std::nullopt;
    const auto p = waveform.fitParameters();
    const auto e = waveform.fitParameterUncertainties();
    // Indices 0 to 2 are read below from both vectors, so shorter ones count as no result.
    if (!p || !e || p->size() < 3 || e->size() < 3) return std::nullopt;
    const auto impact = triangleImpactTime(sensor, sensor.featureType, (*p)[0]);
    if (!impact) return std::nullopt;
    const auto& fC = CustomUnits::UnitElectricCharge::femtocoulombs();
    return GridSensorFitResult{
        {CustomUnits::metersPerSecond((*p)[0]), CustomUnits::metersPerSecond((*e)[0])},
        {{(*p)[1], fC}, {std::sqrt((*e)[1] * (*e)[1] + (*e)[2] * (*e)[2]), fC}},
        ((*p)[1] + (*p)[2]) * 1e-15,
        *impact,
    };
}

std::optional<double> impactTime(const GridSensorDefinition& sensor, const Waveforms::Waveform& waveform) {
    const auto result = fitResult(sensor, waveform);
    return result ? std::optional<double>(result->impactTime) : std::nullopt;
}

std::optional<CustomUnits::Measurement<CustomUnits::UnitSpeed>> speed(const GridSensorDefinition& sensor,
                                                                      const Waveforms::Waveform& waveform) {
    const auto result = fitResult(sensor, waveform);
    if (!result || result->speed.empty()) return std::nullopt;
    return result->speed.front();
}

std::optional<std::vector<double>> fitWindow(const GridSensorDefinition& sensor, const Waveforms::Waveform& waveform) {
    // The lambda's arguments select the overload taking a type and a time, not this one.
    return atImpactTime(sensor, waveform, [](const auto& s, auto type, double t) { return fitWindow(s, type, t); });
}

std::optional<std::vector<double>> gridCrossingTimes(const GridSensorDefinition& sensor,
                                                     const Waveforms::Waveform& waveform) {
    return atImpactTime(sensor, waveform,
                        [](const auto& s, auto type, double t) { return gridCrossingTimes(s, type, t); });
}

std::optional<std::vector<float>> modelCurve(const GridSensorDefinition& sensor, const Waveforms::Waveform& waveform,
                                             const std::vector<double>& times, bool alternateDistance) {
    // Needs only the flag and stored parameters, not the three values with uncertainties that
    // fitResult demands. The parameters were fitted on times with referenceTime already
    // subtracted.
    if (!waveform.isFitted() || !waveform.fitParameters()) return std::nullopt;
    return sensor.modelSignal(times, waveform.fitParameters(), alternateDistance);
}

} // namespace Events

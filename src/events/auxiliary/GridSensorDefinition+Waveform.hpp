#pragma once
// The grid sensor's feature model fitted to an auxiliary waveform, and what a
// fitted waveform gives: the particle's speed (m/s), charge (fC), total charge
// (C) and impact time, and through the sensor's geometry the fit window and
// the grid crossing times. Times are seconds relative to the reference time
// given to the fit. The fit result exists only for the `triangle` feature
// type (the impact time needs it); a fitted waveform with fewer than three
// parameters or uncertainties has none.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitElectricCharge.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"
#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "Waveforms/Waveform.hpp"

namespace Events {

// The quantities read from a fitted grid-sensor waveform.
struct GridSensorFitResult {
    std::vector<CustomUnits::Measurement<CustomUnits::UnitSpeed>> speed;           // [value, uncertainty], m/s
    std::vector<CustomUnits::Measurement<CustomUnits::UnitElectricCharge>> charge; // [value, uncertainty], fC
    double totalCharge = 0;                                                        // C
    double impactTime = 0;                                                         // s, fit time axis
};

// A geometry function of the sensor: (sensor, feature type, impact time) → times.
using GridGeometry = std::function<std::optional<std::vector<double>>(const Instruments::GridSensorDefinition&,
                                                                      Instruments::GridFeatureType, double)>;

// −(second grid's position) ÷ speed (m/s), triangle only.
std::optional<double> triangleImpactTime(const Instruments::GridSensorDefinition& sensor,
                                         Instruments::GridFeatureType type, double speed);
// [t − 2(p2 − p3)/v, t + 2(p1 − p2)/v] with v = p2 / |t|, triangle only.
std::optional<std::vector<double>> fitWindow(const Instruments::GridSensorDefinition& sensor,
                                             Instruments::GridFeatureType type, double impactTime);
// −pᵢ / v for every grid, v = |p2| / |t|, triangle only.
std::optional<std::vector<double>> gridCrossingTimes(const Instruments::GridSensorDefinition& sensor,
                                                     Instruments::GridFeatureType type, double impactTime);

// Fits the sensor's model to the waveform's physical samples in `timeRange`
// (baseline and trend removed, in fC, times shifted by −referenceTime) and
// stores the fit in the waveform. The sensor's progress counts 10 units and is
// complete afterwards (made when it has none). `rectangle` and `none` are not
// fitted. Throws AuxiliaryProcessingError: insufficientData without samples,
// fitConstraintsNotProvided without parameter infos, the converted fitter error.
void fit(Instruments::GridSensorDefinition& sensor, Waveforms::Waveform& waveform,
         const std::optional<std::vector<double>>& timeRange, double referenceTime);

std::optional<GridSensorFitResult> fitResult(const Instruments::GridSensorDefinition& sensor,
                                             const Waveforms::Waveform& waveform);
std::optional<double> impactTime(const Instruments::GridSensorDefinition& sensor, const Waveforms::Waveform& waveform);
std::optional<CustomUnits::Measurement<CustomUnits::UnitSpeed>> speed(const Instruments::GridSensorDefinition& sensor,
                                                                      const Waveforms::Waveform& waveform);
// The geometry at the fit's impact time.
std::optional<std::vector<double>> fitWindow(const Instruments::GridSensorDefinition& sensor,
                                             const Waveforms::Waveform& waveform);
std::optional<std::vector<double>> gridCrossingTimes(const Instruments::GridSensorDefinition& sensor,
                                                     const Waveforms::Waveform& waveform);
// The model in coulombs at the times for the waveform's fitted parameters;
// absent unless it is fitted. `alternateDistance` picks the model's second distance.
std::optional<std::vector<float>> modelCurve(const Instruments::GridSensorDefinition& sensor,
                                             const Waveforms::Waveform& waveform, const std::vector<double>& times,
                                             bool alternateDistance);

} // namespace Events

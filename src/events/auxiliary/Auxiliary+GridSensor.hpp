#pragma once
// What an auxiliary channel with a grid sensor gives: the sensor's model
// curve, the projectile estimate, the impact time, speed and charge of its
// fit, and the fit window and grid crossing times of the sensor's geometry.
// A channel's sensor is that of the spectrometer's definition at the
// channel's position (wf1 … wf8 → 0 … 7, undefined → 998), its waveform the
// auxiliary's waveform of the channel. Times are on the fit's axis (relative
// to the spectrum's reference time) or, in the absolute forms, event times.
// Every query is absent where the channel, its sensor or its waveform is.

#include <memory>
#include <optional>
#include <vector>

#include "Chemistry/samples/Material.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "events/auxiliary/GridSensorDefinition+Waveform.hpp"

namespace Events {

class SpectrumFields;

// The projectile as the grid-sensor fit of a channel estimates it.
struct GridSensorProjectileEstimate {
    std::vector<DovArerevid::Speed> speed;   // m/s
    std::vector<DovArerevid::Charge> charge; // fC
    std::optional<std::vector<DovArerevid::Mass>> mass;
    std::optional<std::vector<DovArerevid::Length>> radius;
    double totalCharge = 0;        // C
    double impactTime = 0;         // fit axis
    double absoluteImpactTime = 0; // reference time + impact time
};

using Channel = std::optional<Instruments::AuxiliaryChannel>;
using Voltages = std::vector<DovArerevid::Voltage>;

std::optional<std::vector<float>> gridSensorModelCurve(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                       const Instruments::Spectrometer* spectrometer,
                                                       const std::vector<double>& times, bool selector);
std::optional<std::vector<float>> gridSensorModelCurve(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                       SpectrumFields* spectrum,
                                                       const Instruments::Spectrometer* spectrometer,
                                                       const std::vector<double>& eventTimes, bool selector);
// The mass is 2·U·q/v² with the charge in coulombs; mass and radius need a material and voltages.
std::optional<GridSensorProjectileEstimate> gridSensorProjectileEstimate(const DovArerevid::Auxiliary& auxiliary,
                                                                         Channel channel, SpectrumFields* spectrum,
                                                                         const Instruments::Spectrometer* spectrometer,
                                                                         const Chemistry::Material* material,
                                                                         const std::optional<Voltages>& voltages);
std::optional<double> gridSensorImpactTime(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                           const Instruments::Spectrometer* spectrometer);
std::optional<double> gridSensorImpactTime(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                           SpectrumFields* spectrum, const Instruments::Spectrometer* spectrometer);
std::optional<DovArerevid::Speed> gridSensorSpeed(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                  const Instruments::Spectrometer* spectrometer);
// [charge, uncertainty] in coulombs for a triangle sensor, empty for other shapes.
std::optional<std::vector<double>> gridSensorCharge(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                    const Instruments::Spectrometer* spectrometer);
// The geometry at the fit's impact time (`useFit`) or at `time` − reference time.
std::optional<std::vector<double>> gridSensorTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                   SpectrumFields* spectrum,
                                                   const Instruments::Spectrometer* spectrometer, double time,
                                                   bool useFit, const GridGeometry& geometry);
// The same as event times (the spectrum is needed in both cases).
std::optional<std::vector<double>> absoluteGridSensorTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                           SpectrumFields* spectrum,
                                                           const Instruments::Spectrometer* spectrometer, double time,
                                                           bool useFit, const GridGeometry& geometry);
// The crossing times for an impact at an event time, as event times.
std::optional<std::vector<double>> gridCrossingTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                     SpectrumFields* spectrum,
                                                     const Instruments::Spectrometer* spectrometer, double impactTime);

// The two geometries of the time queries.
std::optional<std::vector<double>> fitWindowGeometry(const Instruments::GridSensorDefinition& sensor,
                                                     Instruments::GridFeatureType type, double impactTime);
std::optional<std::vector<double>> gridCrossingGeometry(const Instruments::GridSensorDefinition& sensor,
                                                        Instruments::GridFeatureType type, double impactTime);

} // namespace Events

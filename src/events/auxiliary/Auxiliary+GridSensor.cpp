/*
 * Answers questions about a grid sensor on an auxiliary channel by pairing the sensor definition
 * of the spectrometer with the fitted waveform of that channel. Queries that read a waveform go
 * through one lookup, then hand both parts to helpers that evaluate the fit. The fit runs on an
 * axis whose zero is the spectrum's reference time, so event times have the reference subtracted
 * on the way in and added on the way out. A missing input ends a query with an absent value
 * instead of an exception. Nothing here changes the waveform or the spectrum.
 */
#include "events/auxiliary/Auxiliary+GridSensor.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

using Instruments::GridSensorDefinition;

// The channel's value serves as the position in the spectrometer. A definition without a grid
// sensor passes its empty optional on, so callers need one check for all the ways a sensor can be
// missing.
std::optional<GridSensorDefinition> sensorOf(Channel channel, const Instruments::Spectrometer* spectrometer) {
    if (!channel || !spectrometer) return std::nullopt;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return std::nullopt;
    return definition->gridSensorDefinition;
}

// Holds a copy of the sensor and shared ownership of the waveform, so both stay usable while a
// query works on them.
struct Lookup {
    GridSensorDefinition sensor;
    std::shared_ptr<Waveforms::Waveform> waveform;
};

// Succeeds when both parts exist, which lets callers dereference the waveform without a further
// check. It does not ask whether the waveform is fitted; that is left to the evaluation.
std::optional<Lookup> lookup(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                             const Instruments::Spectrometer* spectrometer) {
    auto sensor = sensorOf(channel, spectrometer);
    if (!sensor) return std::nullopt;
    auto waveform = auxiliary.waveform(channel);
    if (!waveform) return std::nullopt;
    return Lookup{std::move(*sensor), std::move(waveform)};
}

// Takes the list by value and moves the copy along the axis, so the caller's times stay as they
// were. An absent list stays absent and an empty one stays empty. Example: {1.0, 2.5} shifted by
// 10 gives {11.0, 12.5}.
std::optional<std::vector<double>> shifted(std::optional<std::vector<double>> times, double by) {
    if (times)
        for (auto& t : *times)
            t += by;
    return times;
}

} // namespace

// Gives the fit window the signature that gridSensorTimes expects of a geometry; the grid fit
// passes it in this role. The impact time and the result are on the fit's axis.
std::optional<std::vector<double>> fitWindowGeometry(const GridSensorDefinition& sensor,
                                                     Instruments::GridFeatureType type, double impactTime) {
    return fitWindow(sensor, type, impactTime);
}

// The counterpart for crossing times. The call resolves to the overload taking a sensor, not to
// the channel query of the same name at the end.
std::optional<std::vector<double>> gridCrossingGeometry(const GridSensorDefinition& sensor,
                                                        Instruments::GridFeatureType type, double impactTime) {
    return gridCrossingTimes(sensor, type, impactTime);
}

std::optional<std::vector<float>> gridSensorModelCurve(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                       const Instruments::Spectrometer* spectrometer,
                                                       const std::vector<double>& times, bool selector) {
    const auto found = lookup(auxiliary, channel, spectrometer);
    if (!found) return std::nullopt;
    return modelCurve(found->sensor, *found->waveform, times, selector);
}

// Takes event times and moves a copy of them to the fit's axis before calling the overload above.
// With a reference time of 100, an event time of 103 is evaluated at 3.
std::optional<std::vector<float>> gridSensorModelCurve(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                       SpectrumFields* spectrum,
                                                       const Instruments::Spectrometer* spectrometer,
                                                       const std::vector<double>& eventTimes, bool selector) {
    if (!spectrum) return std::nullopt;
    auto times = eventTimes;
    const double reference = spectrum->referenceTime();
    for (auto& t : times)
        t -= reference;
    return gridSensorModelCurve(auxiliary, channel, spectrometer, times, selector);
}

// Copies the fit's results and adds what depends on the spectrum, the material and the voltages.
// Mass and radius stay absent when one of their inputs is missing, while the rest of the estimate
// is still returned.
std::optional<GridSensorProjectileEstimate> gridSensorProjectileEstimate(const DovArerevid::Auxiliary& auxiliary,
                                                                         Channel channel, SpectrumFields* spectrum,
                                                                         const Instruments::Spectrometer* spectrometer,
                                                                         const Chemistry::Material* material,
                                                                         const std::optional<Voltages>& voltages) {
    const auto found = lookup(auxiliary, channel, spectrometer);
    if (!found) return std::nullopt;
    const auto result = fitResult(found->sensor, *found->waveform);
    if (!result || !spectrum) return std::nullopt;
    GridSensorProjectileEstimate estimate;
    estimate.speed = result->speed;
    estimate.charge = result->charge;
    estimate.totalCharge = result->totalCharge;
    estimate.impactTime = result->impactTime;
    // The same instant on the event axis: reference 100 and a fitted impact at 2.5 give 102.5.
    estimate.absoluteImpactTime = spectrum->referenceTime() + result->impactTime;
    // Here the mass too depends on a material being given, although its computation takes just
    // charge, speed and voltages. An empty voltage list counts as none.
    if (material && voltages && !voltages->empty()) {
        estimate.mass = DovArerevid::Accelerator::projectileMasses(result->charge, result->speed, *voltages);
        // The radius follows from the mass set one step earlier, so the order matters. If the
        // material yields no radius, the mass is kept alone.
        if (const auto radius = material->radius(std::span<const DovArerevid::Mass>(*estimate.mass)))
            estimate.radius = std::vector<DovArerevid::Length>(radius->begin(), radius->end());
    }
    return estimate;
}

std::optional<double> gridSensorImpactTime(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                           const Instruments::Spectrometer* spectrometer) {
    const auto found = lookup(auxiliary, channel, spectrometer);
    if (!found) return std::nullopt;
    return impactTime(found->sensor, *found->waveform);
}

// Adds the reference time to the result of the overload above, so an absent fit time stays absent
// rather than turning into the bare reference time.
std::optional<double> gridSensorImpactTime(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                           SpectrumFields* spectrum, const Instruments::Spectrometer* spectrometer) {
    if (!spectrum) return std::nullopt;
    const auto time = gridSensorImpactTime(auxiliary, channel, spectrometer);
    if (!time) return std::nullopt;
    return spectrum->referenceTime() + *time;
}

std::optional<DovArerevid::Speed> gridSensorSpeed(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                  const Instruments::Spectrometer* spectrometer) {
    const auto found = lookup(auxiliary, channel, spectrometer);
    if (!found) return std::nullopt;
    return speed(found->sensor, *found->waveform);
}

// Reads the charge straight from the stored fit parameters and their uncertainties instead of
// going through fitResult. Both lists must be present, as both are dereferenced.
std::optional<std::vector<double>> gridSensorCharge(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                    const Instruments::Spectrometer* spectrometer) {
    const auto found = lookup(auxiliary, channel, spectrometer);
    if (!found) return std::nullopt;
    const auto p = found->waveform->fitParameters();
    const auto e = found->waveform->fitParameterUncertainties();
    if (!found->waveform->isFitted() || !p || !e) return std::nullopt;
    // Scaling from femtocoulombs to coulombs works on copies, so the waveform keeps its own
    // parameters. A value of 5 becomes 5e-15.
    std::vector<double> values(*p), errors(*e);
    for (auto& v : values)
        v *= 1e-15;
    for (auto& v : errors)
        v *= 1e-15;
    return found->sensor.triangleFeatureParameters(values, errors);
}

// Finds the impact time on the fit's axis, then lets the geometry turn it into times. With useFit
// the arguments time and spectrum are ignored and a fit result is required; without it no waveform
// is needed, but the spectrum is.
std::optional<std::vector<double>> gridSensorTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                   SpectrumFields* spectrum,
                                                   const Instruments::Spectrometer* spectrometer, double time,
                                                   bool useFit, const GridGeometry& geometry) {
    const auto sensor = sensorOf(channel, spectrometer);
    if (!sensor) return std::nullopt;
    double t = 0;
    if (useFit) {
        const auto waveform = auxiliary.waveform(channel);
        if (!waveform) return std::nullopt;
        const auto result = fitResult(*sensor, *waveform);
        if (!result) return std::nullopt;
        t = result->impactTime;
    } else {
        if (!spectrum) return std::nullopt;
        t = time - spectrum->referenceTime();
    }
    return geometry(*sensor, sensor->featureType, t);
}

// Converts the result back with the reference time, which is why the spectrum is needed even with
// useFit. Example: reference 100 and time 103 put the impact at 3; if the geometry answers {2, 4},
// the caller gets {102, 104}.
std::optional<std::vector<double>> absoluteGridSensorTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                           SpectrumFields* spectrum,
                                                           const Instruments::Spectrometer* spectrometer, double time,
                                                           bool useFit, const GridGeometry& geometry) {
    if (!spectrum) return std::nullopt;
    return shifted(gridSensorTimes(auxiliary, channel, spectrum, spectrometer, time, useFit, geometry),
                   spectrum->referenceTime());
}

// Needs the sensor and the spectrum, not the waveform, so it also works for a channel that was
// never fitted.
std::optional<std::vector<double>> gridCrossingTimes(const DovArerevid::Auxiliary& auxiliary, Channel channel,
                                                     SpectrumFields* spectrum,
                                                     const Instruments::Spectrometer* spectrometer, double impactTime) {
    (void)auxiliary;
    const auto sensor = sensorOf(channel, spectrometer);
    if (!sensor || !spectrum) return std::nullopt;
    const double reference = spectrum->referenceTime();
    // The impact time comes in as an event time, is made relative for the geometry, and the
    // crossings are moved back by the same reference.
    return shifted(gridCrossingTimes(*sensor, sensor->featureType, impactTime - reference), reference);
}

} // namespace Events

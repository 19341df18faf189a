/*
 * Fits auxiliary waveforms and carries the results into the waveform's levels, the projectile and
 * the spectrum's calibration flags. The definition's waveform type selects either the pulse-model
 * fit or the grid-sensor fit, and each exists in a blocking and a task form that share one
 * implementation. Both report through the auxiliary's progress object and status messages, and
 * charges are assigned after the levels have been read from the fit. Further entry points fit
 * without status messages, change the model, or remove a fit and take back what it had set. The
 * auxiliary must be owned by a shared pointer, because status messages carry a reference to it.
 */
#include "events/auxiliary/Auxiliary+WaveformModel.hpp"

#include <string>
#include <thread>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "events/EventsLog.hpp"
#include "events/SpectrumFields.hpp"
#include "events/auxiliary/Auxiliary+Spectrometer.hpp"
#include "events/auxiliary/AuxiliaryErrors.hpp"

namespace Events {

namespace {

using DovArerevid::Auxiliary;
using DovArerevid::AuxiliaryProcessingStatus;
using Instruments::WaveformDefinition;
using Waveforms::Waveform;
using Waveforms::WaveformType;
using Pair = std::vector<double>;

// The forms differ in more than their caller: the blocking form is cancelled through the progress
// object, the task form through a stop token. They also read pulse-model results back by different
// functions and send different status messages when cancelled.
enum class Form { blocking, task };

enum class Route { pulseModel, gridSensor, none };

// Selects the fit for a type. Types not listed, such as secondaryTargetWaveform, take no route, so
// processWaveform and fitWithDefinition return without fitting them.
Route route(WaveformType type) {
    switch (type) {
    case WaveformType::velocityGridWaveform:
        return Route::gridSensor;
    case WaveformType::targetWaveform:
    case WaveformType::ionGridWaveform:
    case WaveformType::highGainTargetWaveform:
    case WaveformType::lowGainTargetWaveform:
    case WaveformType::accelerationGridWaveform:
    case WaveformType::other:
        return Route::pulseModel;
    default:
        return Route::none;
    }
}

// The calibration flag of a fitted pulse-model channel (the blocking form
// counts the high- and low-gain targets as targets).
std::optional<CalibrationState> fittedFlag(WaveformType type, Form form) {
    switch (type) {
    case WaveformType::velocityGridWaveform:
        return CalibrationState::gridSensorFitted;
    case WaveformType::targetWaveform:
        return CalibrationState::targetWaveformFitted;
    case WaveformType::highGainTargetWaveform:
    case WaveformType::lowGainTargetWaveform:
        if (form == Form::blocking) return CalibrationState::targetWaveformFitted;
        return std::nullopt;
    case WaveformType::ionGridWaveform:
        return CalibrationState::ionGridWaveformFitted;
    // Acceleration grids and other types are fitted as well but have no flag of their own; the fit
    // then finishes without marking the spectrum.
    default:
        return std::nullopt;
    }
}

// Names the types whose fitted time of impact becomes the impact time of the spectrum in
// measureFittedWaveform. The task form's read-back is narrower and accepts targetWaveform alone.
bool isTargetType(WaveformType type) {
    return type == WaveformType::targetWaveform || type == WaveformType::highGainTargetWaveform ||
           type == WaveformType::lowGainTargetWaveform || type == WaveformType::secondaryTargetWaveform;
}

// Changes the flag set in place through modify, so the other flags are kept. A null spectrum is
// allowed, because the pulse-model fit can run without one.
void insertFlag(SpectrumFields* spectrum, CalibrationState flag) {
    if (spectrum) spectrum->calibrationState().modify([flag](CalibrationState& state) { state.insert(flag); });
}

void removeFlag(SpectrumFields* spectrum, CalibrationState flag) {
    if (spectrum) spectrum->calibrationState().modify([flag](CalibrationState& state) { state.remove(flag); });
}

// Sets the count to the total instead of adding to it, so calling it again is harmless; several
// paths below do so.
void complete(const std::shared_ptr<Support::Progress>& progress) {
    if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
}

// Reuses the progress object the auxiliary already holds, so observers and the cancel check look
// at the same one. A new object is stored in the auxiliary before it is returned.
std::shared_ptr<Support::Progress> auxiliaryProgress(Auxiliary& auxiliary) {
    auto progress = auxiliary.progress();
    if (!progress) {
        progress = Support::Progress::make();
        auxiliary.setProgress(progress);
    }
    return progress;
}

std::string number(SpectrumFields& spectrum) { return std::to_string(spectrum.nr().read()); }

// Turns the exception into the auxiliary's error type and sends it as a status. The callers then
// return normally, so a failed fit reaches observers as a message and not as an exception.
void caughtError(Auxiliary& auxiliary, const std::exception_ptr& error) {
    auxiliary.send(AuxiliaryProcessingStatus::caughtError(std::make_exception_ptr(auxiliaryProcessingError(error)),
                                                          auxiliary.shared_from_this()));
}

std::optional<double> amplitudeOf(const std::optional<Pair>& pair) {
    if (!pair || pair->size() < 2) return std::nullopt;
    return (*pair)[1];
}

// The task form's read-back: the levels computed from the model.
void measureFromModel(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                      const Instruments::Spectrometer* spectrometer, const WaveformDefinition& definition,
                      Waveform& w) {
    // The fitted baseline is an offset to the one the waveform already has and is added to it
    // below. Without one nothing is read back and the stored levels stay.
    const auto b = w.takeFittedBaseline();
    if (!b) return;
    const auto maximum = w.fittedMaximum();
    if (!maximum) return;
    const auto [tmax, ymax] = *maximum;
    // The impact time belongs to the whole spectrum, so it is written for a target waveform and
    // not for the other channels.
    if (const auto again = spectrometer->auxiliaryDefinitionAtPosition(*channel);
        again && again->waveformType == WaveformType::targetWaveform)
        if (const auto ti = w.fittedTimeOfImpact(); ti && spectrum) spectrum->impactTime().write(*ti);
    // Fitted heights count from the moved baseline, so the move comes first. Example: baseline
    // 100, fitted offset 5 and peak height 40 give a baseline of 105 and a raw maximum of 145;
    // with a factor of 2 the physical maximum is 80.
    w.setBaseLine(w.baseLine() + *b);
    const double baseline = w.baseLine();
    const double A = baseline + ymax;
    const double factor = w.conversionFactor();
    w.setRawMaximumAmplitude(Pair{tmax, A});
    w.setPhysicalMaximumAmplitude(Pair{tmax, (A - baseline) * factor});
    std::optional<std::pair<double, double>> dust;
    if (definition.auxiliaryHasDustChargeFeature) dust = w.fittedImpactTimeAndDustAmplitude();
    if (dust) {
        // The model's levels are heights over the baseline just moved: the
        // dust level stands at baseline + yd, and the maximum is measured from it.
        const auto [td, yd] = *dust;
        // Continuing that example with a dust height of 10: the raw dust level is 115, the
        // physical dust 20, and the physical maximum becomes (40 - 10) * 2 = 60. The raw maximum
        // stays at 145, as it is a level and not a height.
        w.setPhysicalMaximumAmplitude(Pair{tmax, (ymax - yd) * factor});
        w.setRawDustValue(Pair{td, baseline + yd});
        w.setPhysicalDustValue(Pair{td, yd * factor});
    } else {
        w.setRawDustValue(std::nullopt);
    }
    // Copied after the dust correction, so the impact charge leaves out the part of the pulse that
    // belongs to the dust.
    if (definition.hasImpactChargeFeature) {
        w.setRawImpactValue(w.rawMaximumAmplitude());
        w.setPhysicalImpactValue(w.physicalMaximumAmplitude());
    }
    const auto rise = w.fittedRiseTime();
    // Without a rise time in this fit the levels of an earlier one would no longer match the new
    // maximum, so they are removed.
    if (!rise) {
        auxiliary.clearRiseTime(channel);
        return;
    }
    const auto [t10, t90] = *rise;
    double reference = 0;
    if (definition.auxiliaryHasDustChargeFeature) reference = amplitudeOf(w.rawDustValue()).value_or(baseline);
    // The 10 and 90 percent levels divide the span from the reference to the peak. With the dust
    // level 115 as reference and the peak at 145 the span is 30, so the raw levels are 118 and
    // 142; the physical ones are 6 and 54 of the maximum of 60.
    const double D = A - reference;
    const auto physicalMaximum = amplitudeOf(w.physicalMaximumAmplitude());
    w.setRaw10PercentAmplitude(Pair{t10, reference + 0.1 * D});
    if (physicalMaximum) w.setPhysical10PercentAmplitude(Pair{t10, 0.1 * *physicalMaximum});
    w.setRaw90PercentAmplitude(Pair{t90, reference + 0.9 * D});
    if (physicalMaximum) w.setPhysical90PercentAmplitude(Pair{t90, 0.9 * *physicalMaximum});
}

// Runs check, fit, read-back, charges and flag in that order, with a cancel check after the fit
// and another after the read-back. Missing inputs end it silently, while a missing model or
// parameter set is announced as cancelled. Errors of the fit become a status; errors of the
// read-back reach the caller.
void fitPulseModel(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                   const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange, bool verbose, Form form,
                   const std::stop_token& stop) {
    const auto waveform = auxiliary.waveform(channel);
    if (!waveform || !channel || !spectrometer) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    auto progress = auxiliaryProgress(auxiliary);
    const auto self = auxiliary.shared_from_this();
    const bool task = form == Form::task;
    // Chosen by form: the task form looks at the stop token alone, the blocking form at the
    // progress object alone.
    const auto cancelled = [&] { return task ? stop.stop_requested() : progress->isCancelled(); };
    if (waveform->fitModel().isNone()) {
        auxiliary.send(AuxiliaryProcessingStatus::canceledProcessing(self));
        if (task) complete(progress);
        return;
    }
    // The fit needs parameter descriptions to start from. They are not created here;
    // fitWithDefinition is the path that prepares them.
    if (!waveform->fitParametersInfo()) {
        moduleLog()->error(" No parameter info objects defined for waveform fit {}", Support::text(*channel));
        auxiliary.send(AuxiliaryProcessingStatus::canceledProcessing(self));
        if (task) complete(progress);
        return;
    }
    progress->setTotalUnitCount(10);
    auxiliary.send(AuxiliaryProcessingStatus::startedProcessing(progress));
    if (spectrum)
        auxiliary.send(AuxiliaryProcessingStatus::willPerform("Fit " + definition->symbol + " waveform of spectrum #" +
                                                              number(*spectrum) + "..."));
    const auto fitProgress = Support::Progress::make(1);
    // The fit accounts for 8 of the 10 units and the read-back for one more; completing the
    // progress at the end fills up the rest.
    progress->addChild(fitProgress, 8);
    try {
        waveform->fit(std::nullopt, timeRange, task ? false : verbose, 0);
    } catch (...) {
        // The child is completed together with its parent so that no observer is left waiting on
        // an unfinished fit.
        complete(fitProgress);
        complete(progress);
        caughtError(auxiliary, std::current_exception());
        if (task) complete(progress);
        return;
    }
    complete(fitProgress);
    // Cancelling here does not undo the fit: the waveform keeps its parameters, but levels,
    // charges and flag are not updated from them.
    if (cancelled()) {
        if (task)
            complete(progress);
        else
            auxiliary.send(AuxiliaryProcessingStatus::canceledProcessing(self));
        return;
    }
    try {
        if (task)
            measureFromModel(auxiliary, channel, spectrum, spectrometer, *definition, *waveform);
        else
            measureFittedWaveform(auxiliary, channel, spectrum, spectrometer);
    } catch (...) {
        // The task form completes its progress before passing the exception on, so the progress
        // does not stay open when the error leaves this function.
        if (task) complete(progress);
        throw;
    }
    // The levels from the read-back remain when cancelled at this point; the calibration flag and
    // the finished message are left out.
    if (cancelled()) {
        if (task)
            complete(progress);
        else
            auxiliary.send(AuxiliaryProcessingStatus::canceledProcessing(self));
        return;
    }
    progress->advance(1);
    if (spectrum)
        auxiliary.send(AuxiliaryProcessingStatus::willPerform("Update " + definition->symbol +
                                                              " parameters of spectrum #" + number(*spectrum) + "..."));
    // The channel's own assignment comes first, then the one over all channels, which resets the
    // projectile charge and decides its final value.
    assignCharges(auxiliary, channel, spectrum, spectrometer);
    assignCharges(auxiliary, spectrum, spectrometer);
    if (const auto flag = fittedFlag(definition->waveformType, form)) insertFlag(spectrum, *flag);
    // The progress is completed before the message goes out, so a receiver of the finished status
    // finds it complete.
    complete(progress);
    auxiliary.send(AuxiliaryProcessingStatus::finishedProcessing(self));
    if (task) complete(progress);
}

// Tests the first number of a quantity and treats an empty list as not positive. It decides below
// whether a value of the accelerator is good enough to keep the fitted one out.
bool positiveFirst(const auto& values) { return !values.empty() && values.front().value > 0; }

// Fits the sensor around the measured grid signal and turns the result into grid levels, charge,
// speed, mass and radius. Unlike the pulse-model fit it needs a spectrum, because window and
// results are converted with its reference time. Positive values from the accelerator take
// precedence for speed, mass and radius, but not for the charge.
void fitGridSensor(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                   const Instruments::Spectrometer* spectrometer, const Chemistry::Material* material,
                   const std::optional<Voltages>& voltages, Form form, const std::stop_token& stop) {
    const auto waveform = auxiliary.waveform(channel);
    if (!waveform || !channel || !spectrometer || !spectrum) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition || !definition->gridSensorDefinition) return;
    const bool task = form == Form::task;
    const double referenceTime = spectrum->referenceTime();
    auto progress = auxiliaryProgress(auxiliary);
    const auto self = auxiliary.shared_from_this();
    progress->setTotalUnitCount(10);
    if (!task) auxiliary.send(AuxiliaryProcessingStatus::startedProcessing(progress));
    // The sensor is copied because a progress object is attached to it; the definition in the
    // spectrometer stays unchanged.
    auto sensor = *definition->gridSensorDefinition;
    sensor.progress = Support::Progress::make();
    // The child stands for all 10 units, so the sensor's own progress drives the whole bar.
    progress->addChild(sensor.progress, 10);
    // Checked before the model is replaced, so a task stopped this early leaves the waveform
    // untouched.
    if (task && stop.stop_requested()) {
        complete(progress);
        return;
    }
    waveform->setFitModel(Waveforms::WaveformModel(Waveforms::WaveformModel::Case::triangularGridFeature));
    // The window starts out empty and is narrowed when a grid signal was measured. Its time is an
    // event time, so the geometry is evaluated around that time and not around an earlier fit, and
    // the window comes back in event times.
    TimeRange window = std::vector<double>{};
    if (const auto grid = waveform->physicalGridValue(); grid && !grid->empty())
        if (const auto times = absoluteGridSensorTimes(auxiliary, channel, spectrum, spectrometer, grid->front(), false,
                                                       fitWindowGeometry))
            window = *times;
    try {
        // The window is in event times, so the reference time is passed along to relate it to the
        // fit's own axis.
        fit(sensor, *waveform, window, referenceTime);
    } catch (...) {
        if (!task) complete(progress);
        caughtError(auxiliary, std::current_exception());
        if (task) complete(progress);
        return;
    }
    if (task ? stop.stop_requested() : progress->isCancelled()) {
        if (task)
            complete(progress);
        else
            auxiliary.send(AuxiliaryProcessingStatus::canceledProcessing(self));
        return;
    }
    // The result is evaluated with the spectrometer's definition and the waveform the auxiliary
    // holds after the fit, not with the local sensor copy.
    const auto again = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    const auto fitted = auxiliary.waveform(channel);
    const auto result = again && again->gridSensorDefinition && fitted
                            ? fitResult(*again->gridSensorDefinition, *fitted)
                            : std::nullopt;
    if (result) {
        const double t = referenceTime + result->impactTime;
        fitted->setPhysicalGridValue(Pair{t, result->totalCharge});
        // Goes from coulombs back to a raw level, the inverse of the linear conversion: 6e-15 C
        // with a factor of 2e-16 is a height of 30, which over a baseline of 100 gives 130.
        fitted->setRawGridValue(Pair{t, result->totalCharge / double(fitted->conversionFactor()) + fitted->baseLine()});
        auto& projectile = *spectrum->projectile();
        projectile.setCharge(result->charge, ProjectileDataMethod::instrumentSensor);
        const auto accelerator = spectrum->accelerator().read();
        // The fitted speed is used when there is no accelerator record or its first speed value is
        // not positive. Otherwise the projectile's speed is left alone.
        if (!(accelerator && positiveFirst(accelerator->speedQD()))) {
            std::vector<Projectile::Speed> speeds;
            for (const auto& s : result->speed)
                speeds.push_back(s.converted(CustomUnits::UnitSpeed::kilometersPerSecond()));
            projectile.setSpeed(speeds, ProjectileDataMethod::instrumentSensor);
        }
        // A mass needs the voltages, and a clipped waveform yields none. Charge and speed have
        // been set by then, so they do not depend on this step.
        if (voltages && !voltages->empty() && !fitted->isClipped()) {
            std::vector<DovArerevid::Speed> speeds;
            for (const auto& s : result->speed)
                speeds.push_back(s.converted(CustomUnits::UnitSpeed::kilometersPerSecond()));
            const auto mass = DovArerevid::Accelerator::projectileMasses(result->charge, speeds, *voltages);
            if (!(accelerator && positiveFirst(accelerator->massQD())))
                projectile.setMass(mass, ProjectileDataMethod::instrumentSensor);
            // Radius and mass are judged separately: if the accelerator supplies a mass but no
            // positive radius, the radius is still derived from the fitted mass. A material is
            // needed for the radius alone.
            if (!(accelerator && positiveFirst(accelerator->radiusQD())) && material)
                if (const auto radius = material->radius(std::span<const DovArerevid::Mass>(mass)))
                    projectile.setRadius(std::vector<Projectile::Length>(radius->begin(), radius->end()),
                                         ProjectileDataMethod::instrumentSensor);
        }
    }
    insertFlag(spectrum, CalibrationState::gridSensorFitted);
    complete(progress);
    auxiliary.send(AuxiliaryProcessingStatus::finishedProcessing(self));
    if (task) complete(progress);
}

// The common way in for both forms. Verbosity and time range reach just the pulse-model fit,
// material and voltages just the grid-sensor fit.
void processRouted(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                   const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                   const Chemistry::Material* material, const std::optional<Voltages>& voltages, bool verbose,
                   Form form, const std::stop_token& stop) {
    if (!channel || !spectrometer) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    switch (route(definition->waveformType)) {
    case Route::pulseModel:
        fitPulseModel(auxiliary, channel, spectrum, spectrometer, timeRange, verbose, form, stop);
        break;
    case Route::gridSensor:
        fitGridSensor(auxiliary, channel, spectrum, spectrometer, material, voltages, form, stop);
        break;
    case Route::none:
        break;
    }
}

// Copies of a definition's parameters for one waveform: a fit changes its
// parameters in place, and the definition serves every event.
Waveform::ParameterList copied(const Waveform::ParameterList& parameters) {
    Waveform::ParameterList copies;
    copies.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        // Null entries are kept so that the copies have the same positions as the originals;
        // parameters are tied to each other by index.
        if (!parameter) {
            copies.push_back(parameter);
            continue;
        }
        auto copy = parameter->copy();
        // Minimum step and tie are carried over explicitly after the copy, so the copied parameter
        // is constrained like its original.
        copy->setMinStep(parameter->minStep());
        copy->setTiedToIndex(parameter->tiedToIndex());
        copies.push_back(std::move(copy));
    }
    return copies;
}

// The charges of one channel after its features were determined again.
void redetermine(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum, bool isReference,
                 bool hasImpactCharge, bool impactChargeIsMaximum, bool hasDustCharge, bool hasGridSensor,
                 const std::string& symbol) {
    const DovArerevid::AuxiliaryFeatureFlags flags{hasImpactCharge, impactChargeIsMaximum, hasDustCharge,
                                                   hasGridSensor};
    const auto assign = [&] {
        // The waveform is fetched anew for each assignment, so it reads the features as the
        // preceding step left them.
        if (const auto w = auxiliary.waveform(channel))
            assignChannelCharges(*w, hasGridSensor, hasDustCharge, hasImpactCharge, isReference, spectrum);
    };
    if (auxiliary.clearImpactAndMaximum(channel, flags, symbol)) assign();
    if (auxiliary.clearDustValue(channel, flags, symbol)) assign();
}

} // namespace

// The stop token is left empty because the blocking form never consults it; cancelling goes
// through the auxiliary's progress.
void processWaveform(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                     const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                     const Chemistry::Material* material, const std::optional<Voltages>& voltages, bool verbose) {
    processRouted(auxiliary, channel, spectrum, spectrometer, timeRange, material, voltages, verbose, Form::blocking,
                  {});
}

// Despite its name this runs on the calling thread and returns when the fit has ended.
// startWaveformProcessing is the one that moves it to a thread of its own.
void processWaveformAsync(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                          const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                          const Chemistry::Material* material, const std::optional<Voltages>& voltages,
                          std::stop_token stop) {
    processRouted(auxiliary, channel, spectrum, spectrometer, timeRange, material, voltages, false, Form::task, stop);
}

Support::AsyncStream<double>
startWaveformProcessing(std::shared_ptr<Auxiliary> auxiliary, Channel channel, std::shared_ptr<SpectrumFields> spectrum,
                        std::shared_ptr<const Instruments::Spectrometer> spectrometer, TimeRange timeRange,
                        std::shared_ptr<const Chemistry::Material> material, std::optional<Voltages> voltages) {
    // The stream is obtained before the thread starts, so it exists by the time the fit reports
    // its first progress.
    auto stream = auxiliary->progressUpdates();
    // The lambda copies the shared pointers and values. The thread is detached and may outlive the
    // caller, so these copies keep the auxiliary, spectrum, spectrometer and material alive until
    // the fit ends.
    std::thread([=] {
        try {
            processWaveformAsync(*auxiliary, channel, spectrum.get(), spectrometer.get(), timeRange, material.get(),
                                 voltages);
        } catch (const std::exception& error) {
            // Nobody can catch an exception from a detached thread, and one that escaped would
            // terminate the program. Errors of the read-back arrive here, are logged, and the
            // progress is completed.
            moduleLog()->error("Waveform fit failed with error: {}", error.what());
            complete(auxiliaryProgress(*auxiliary));
        }
    }).detach();
    return stream;
}

// Goes to the pulse-model fit directly, so the waveform type of the definition does not restrict
// it as it does in processWaveform.
void fitWaveformModel(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                      const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange, bool verbose) {
    fitPulseModel(auxiliary, channel, spectrum, spectrometer, timeRange, verbose, Form::blocking, {});
}

void fitWaveformModelAsync(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                           std::stop_token stop) {
    fitPulseModel(auxiliary, channel, spectrum, spectrometer, timeRange, false, Form::task, stop);
}

// Skips the routing by waveform type as well; it is the definition's grid sensor that must be
// present.
void fitGridSensorWaveform(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer, const Chemistry::Material* material,
                           const std::optional<Voltages>& voltages) {
    fitGridSensor(auxiliary, channel, spectrum, spectrometer, material, voltages, Form::blocking, {});
}

void fitGridSensorWaveformAsync(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                                const Instruments::Spectrometer* spectrometer, const Chemistry::Material* material,
                                const std::optional<Voltages>& voltages, std::stop_token stop) {
    fitGridSensor(auxiliary, channel, spectrum, spectrometer, material, voltages, Form::task, stop);
}

// Reads the baseline, peak and rise time from the fit, converts them to raw levels and leaves
// features and charges to processChannel. A fit without a baseline or a maximum ends the call
// before any level is written. Table errors are passed on, and so are those of processChannel.
void measureFittedWaveform(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer) {
    const auto w = auxiliary.waveform(channel);
    if (!w || !channel || !spectrometer) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    const bool byTable = w->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table;
    // Reading the baseline takes it out of the fit parameters; a failed table
    // conversion puts them back, so the fit can be read again.
    const auto parameters = byTable ? w->fitParameters() : std::nullopt;
    const auto b = w->takeFittedBaseline();
    if (!b) return;
    const auto maximum = w->fittedMaximum();
    if (!maximum) return;
    const auto [tmax, ymax] = *maximum;
    if (isTargetType(definition->waveformType))
        if (const auto ti = w->fittedTimeOfImpact(); ti && spectrum) spectrum->impactTime().write(*ti);
    double M = 0;
    // With a table the fit is in physical units, so levels are summed there and then converted to
    // DN. Example: physical baseline 2e-15, offset 1e-15 and peak height 5e-15 give a new baseline
    // of 3e-15 and a peak level of 8e-15, and both are looked up in the table.
    if (byTable) {
        const float physicalBaseline = w->physicalBaseline();
        moduleLog()->debug("fit baseline: ({:f}fC), max. amplitude: {:f}fC", physicalBaseline * 1e15f, ymax * 1e15);
        // Both conversions first: a value outside the table changes nothing.
        const float newBaseline = physicalBaseline + float(*b);
        const double A = ymax + double(newBaseline);
        double baselineDN = 0;
        try {
            const auto table = Waveforms::ConversionTable::named(w->conversionTable());
            baselineDN = table.dn(double(newBaseline), 0);
            M = double(float(table.dn(A, 0)));
        } catch (const Waveforms::ConversionTableError&) {
            w->setFitParameters(parameters);
            throw;
        }
        w->setPhysicalBaseline(newBaseline);
        w->setBaseLine(baselineDN);
        moduleLog()->debug("baseline: ({:f}DN, {:f}fC), max. amplitude: ({:f}DN, {:f}fC)", baselineDN,
                           newBaseline * 1e15f, M, A * 1e15);
    } else {
        // The raw maximum is the peak's level, the height over the moved
        // baseline, as the table's DN of the height over the physical baseline is.
        w->setBaseLine(w->baseLine() + *b);
        M = w->baseLine() + ymax;
        moduleLog()->debug("baseline: {:f}DN, max. amplitude: ({:f}DN", w->baseLine(), M);
    }
    // Cleared first, so a fit without a rise time leaves no old one behind. With one, the two
    // times are stored with amplitude 0 before processChannel runs the feature determination.
    auxiliary.clearRiseTime(channel);
    if (const auto rise = w->fittedRiseTime()) {
        w->setRaw10PercentAmplitude(Pair{rise->first, 0});
        w->setRaw90PercentAmplitude(Pair{rise->second, 0});
        w->setPhysical10PercentAmplitude(Pair{rise->first, 0});
        w->setPhysical90PercentAmplitude(Pair{rise->second, 0});
    }
    // Comes last because it derives features and charges from the baseline and rise times set
    // above.
    processChannel(auxiliary, Pair{tmax, M}, channel, spectrum, spectrometer);
}

// Fits with what the definition provides and nothing more: no progress, status message, flag or
// charge assignment, and exceptions of the fit go to the caller.
void fitWithDefinition(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                       const Instruments::Spectrometer* spectrometer, bool option) {
    const auto w = auxiliary.waveform(channel);
    if (!w || !channel || !spectrometer) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    switch (route(definition->waveformType)) {
    case Route::pulseModel: {
        // The waveform gets its own copies of the definition's parameters, and just when it has
        // none yet, so values adjusted for this waveform are not overwritten.
        if (!w->fitParametersInfo() && !definition->waveformModelParameterInfo.empty())
            w->setFitParametersInfo(copied(definition->waveformModelParameterInfo));
        // A parameter set the waveform holds is fitted as it is; only a
        // missing or empty one is made from the model.
        if (const auto infos = w->fitParametersInfo(); !infos || infos->empty()) w->prepareFitParameters(option);
        w->fit(std::nullopt, std::nullopt, false, 0);
        break;
    }
    case Route::gridSensor:
        if (definition->gridSensorDefinition && spectrum) {
            auto sensor = *definition->gridSensorDefinition;
            // Uses the waveform's own time range as the window, whereas fitGridSensor narrows it
            // around the measured grid signal. The sensor is a local copy here too.
            fit(sensor, *w, w->timeRange(), spectrum->referenceTime());
        }
        break;
    case Route::none:
        break;
    }
}

// Setting the model the waveform already has does nothing, so an existing fit survives it. For a
// fitted waveform the features and charges are determined again before the fit is reset; an
// unfitted one has just its fit state reset.
void setFitModel(Auxiliary& auxiliary, const Waveforms::WaveformModel& model, Channel channel, SpectrumFields* spectrum,
                 bool isReference, bool hasImpactCharge, bool impactChargeIsMaximum, bool hasDustCharge,
                 bool hasGridSensor, const std::string& symbol) {
    const auto w = auxiliary.waveform(channel);
    if (!w || w->fitModel() == model) return;
    const bool wasFitted = w->isFitted();
    w->setFitModel(model);
    if (!wasFitted) {
        w->resetFit();
        return;
    }
    redetermine(auxiliary, channel, spectrum, isReference, hasImpactCharge, impactChargeIsMaximum, hasDustCharge,
                hasGridSensor, symbol);
    w->resetFit();
}

// Resets the fit, then takes back what the fit had given the spectrum, depending on the waveform
// type. An unfitted waveform is left alone, and without a spectrum the work ends after the reset.
void removeFit(Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum, WaveformType waveformType,
               bool isReference, bool hasImpactCharge, bool impactChargeIsMaximum, bool hasDustCharge,
               bool hasGridSensor, const std::string& symbol) {
    const auto w = auxiliary.waveform(channel);
    if (!w || !w->isFitted()) return;
    w->resetFit();
    if (!spectrum) return;
    switch (waveformType) {
    case WaveformType::velocityGridWaveform: {
        removeFlag(spectrum, CalibrationState::gridSensorFitted);
        const auto accelerator = spectrum->accelerator().read();
        auto& projectile = *spectrum->projectile();
        using Method = ProjectileDataMethod;
        // The grid fit may have set speed, mass, radius and charge, so all four go back to the
        // accelerator's values, including those that the fit had not replaced.
        if (accelerator) {
            projectile.setSpeed(accelerator->speedQD(), Method::acceleratorQD);
            projectile.setMass(accelerator->massQD(), Method::acceleratorQD);
            projectile.setRadius(accelerator->radiusQD(), Method::acceleratorQD);
            projectile.setCharge(accelerator->chargeQD(), Method::acceleratorQD);
        } else {
            // Without an accelerator record there is nothing to fall back on, so the four
            // quantities are cleared instead of keeping numbers from a removed fit.
            projectile.setSpeed(std::nullopt, Method::acceleratorQD);
            projectile.setMass(std::nullopt, Method::acceleratorQD);
            projectile.setRadius(std::nullopt, Method::acceleratorQD);
            projectile.setCharge(std::nullopt, Method::acceleratorQD);
        }
        break;
    }
    case WaveformType::targetWaveform:
    case WaveformType::highGainTargetWaveform:
    case WaveformType::lowGainTargetWaveform:
        // The three target types share one flag, as they do in the blocking fit. The features are
        // then determined without the fit, and the charges follow from them.
        removeFlag(spectrum, CalibrationState::targetWaveformFitted);
        redetermine(auxiliary, channel, spectrum, isReference, hasImpactCharge, impactChargeIsMaximum, hasDustCharge,
                    hasGridSensor, symbol);
        break;
    case WaveformType::ionGridWaveform:
        removeFlag(spectrum, CalibrationState::ionGridWaveformFitted);
        redetermine(auxiliary, channel, spectrum, isReference, hasImpactCharge, impactChargeIsMaximum, hasDustCharge,
                    hasGridSensor, symbol);
        break;
    // For the remaining types the reset above is all that happens; no flag or projectile value is
    // touched.
    default:
        break;
    }
}

} // namespace Events

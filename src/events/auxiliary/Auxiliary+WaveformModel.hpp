#pragma once
// The fits of one auxiliary channel of an event. The spectrometer's
// definition of the channel routes it: a velocity grid gets the grid-sensor
// fit (the projectile's speed, charge, mass and radius follow), a target or
// grid electrode (and acceleration grids and `other`) a pulse-model fit whose
// amplitudes are read back and whose charges go to the projectile; the other
// types are not fitted. Each fit sets its calibration flag on the spectrum in
// one guarded update, and reports on the auxiliary's status subject and
// progress (10 units per channel).
//
// Two forms. The blocking form runs on the caller's thread, throws the
// read-back's errors and tests the auxiliary's progress for cancellation
// (then sends canceledProcessing). The task form takes the task's stop token,
// completes the progress at every end (a cancelled task sends no status) and
// differs where the system's forms differ: only targetWaveform channels set
// the spectrum's impact time and the target flag, and it reads the model's
// levels back itself instead of re-determining the channel's features.

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "Chemistry/samples/Material.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Waveforms/WaveformModel.hpp"
#include "events/auxiliary/Auxiliary+GridSensor.hpp"

namespace Events {

class SpectrumFields;

using TimeRange = std::optional<std::vector<double>>;

// Routes the channel by its definition's waveform type; throws the pulse-model read-back's errors.
void processWaveform(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                     const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                     const Chemistry::Material* material, const std::optional<Voltages>& voltages, bool verbose);
void processWaveformAsync(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                          const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                          const Chemistry::Material* material, const std::optional<Voltages>& voltages,
                          std::stop_token stop = {});
// Runs processWaveformAsync on a task of its own and returns the auxiliary's
// progress stream at once; a failed read-back is logged ("Waveform fit failed
// with error: …") and completes the progress.
Support::AsyncStream<double> startWaveformProcessing(std::shared_ptr<DovArerevid::Auxiliary> auxiliary, Channel channel,
                                                     std::shared_ptr<SpectrumFields> spectrum,
                                                     std::shared_ptr<const Instruments::Spectrometer> spectrometer,
                                                     TimeRange timeRange,
                                                     std::shared_ptr<const Chemistry::Material> material,
                                                     std::optional<Voltages> voltages);

// The pulse-model fit with the read-back and the charge assignment.
void fitWaveformModel(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                      const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange, bool verbose);
void fitWaveformModelAsync(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer, const TimeRange& timeRange,
                           std::stop_token stop = {});
// The grid-sensor fit; its errors are reported as caughtError, never thrown.
void fitGridSensorWaveform(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer, const Chemistry::Material* material,
                           const std::optional<Voltages>& voltages);
void fitGridSensorWaveformAsync(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                                const Instruments::Spectrometer* spectrometer, const Chemistry::Material* material,
                                const std::optional<Voltages>& voltages, std::stop_token stop = {});

// The read-back of a fitted pulse model: baseline, maximum, impact time and
// rise-time points, then the channel's features and charges. A table-converted
// channel makes both of its table conversions before it changes anything, so
// a ConversionTableError leaves the waveform as it was.
void measureFittedWaveform(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                           const Instruments::Spectrometer* spectrometer);

// Fits a pulse-model channel with its own model (the definition's parameter
// set when the waveform has none; `option` fixes the offset of a new set), or
// a velocity-grid channel with its sensor on the spectrum's time axis. No
// status, no progress; throws the fit's Waveforms::DataProcessingError (and
// the grid fit's AuxiliaryProcessingError).
void fitWithDefinition(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
                       const Instruments::Spectrometer* spectrometer, bool option);

// Re-evaluation after the channel's fit model changed, and after its fit was removed.
void setFitModel(DovArerevid::Auxiliary& auxiliary, const Waveforms::WaveformModel& model, Channel channel,
                 SpectrumFields* spectrum, bool isReference, bool hasImpactCharge, bool impactChargeIsMaximum,
                 bool hasDustCharge, bool hasGridSensor, const std::string& symbol);
void removeFit(DovArerevid::Auxiliary& auxiliary, Channel channel, SpectrumFields* spectrum,
               Waveforms::WaveformType waveformType, bool isReference, bool hasImpactCharge, bool impactChargeIsMaximum,
               bool hasDustCharge, bool hasGridSensor, const std::string& symbol);

} // namespace Events

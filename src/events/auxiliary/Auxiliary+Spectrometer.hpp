#pragma once
// The charges an event's auxiliary channels give its projectile: the
// projectile charge from a dust, grid or grid-fit feature and the impact
// charge from the reference channel, every charge with the method
// instrumentSensor (a reset sets none). The assignment over all channels
// starts from a reset, and the last channel in waveform order that yields a
// charge decides it; the assignment from one channel keeps the sign of the
// impact amplitude, the one over all channels takes its magnitude. Feature
// pairs with fewer than two numbers count as absent.

#include <memory>
#include <optional>
#include <vector>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "events/records/ProjectileDataMethod.hpp"

namespace Events {

class SpectrumFields;

// [value, uncertainty] in coulombs to the spectrum's projectile; an empty list resets its charge.
void setProjectileCharge(SpectrumFields* spectrum, const std::vector<double>& values, ProjectileDataMethod method);

// The assignment over all channels.
void assignCharges(const DovArerevid::Auxiliary& auxiliary, SpectrumFields* spectrum,
                   const Instruments::Spectrometer* spectrometer);
// The assignment from one channel.
void assignCharges(const DovArerevid::Auxiliary& auxiliary, std::optional<Instruments::AuxiliaryChannel> channel,
                   SpectrumFields* spectrum, const Instruments::Spectrometer* spectrometer);
// Stores the channel's raw maximum [time, amplitude], determines its features,
// assigns its charges and then those over all channels. Throws the feature
// determination's AuxiliaryProcessingError.
void processChannel(DovArerevid::Auxiliary& auxiliary, const std::optional<std::vector<double>>& rawMaximum,
                    std::optional<Instruments::AuxiliaryChannel> channel, SpectrumFields* spectrum,
                    const Instruments::Spectrometer* spectrometer);

// The charge assignment from one channel with the definition's flags given
// (the fit-model re-evaluation passes them).
void assignChannelCharges(const Waveforms::Waveform& waveform, bool hasGridSensor, bool hasDustChargeFeature,
                          bool hasImpactChargeFeature, bool isReference, SpectrumFields* spectrum);

// The flags of the feature determination for a definition.
DovArerevid::AuxiliaryFeatureFlags featureFlags(const Instruments::WaveformDefinition& definition);

} // namespace Events

/*
 * Turns the measured features of auxiliary channels into the projectile's charge and impact
 * charge. The pass over all channels clears the projectile charge first and lets later channels
 * override earlier ones, while the pass over one channel writes just what that channel yields.
 * Storing a new raw maximum updates the channel's features, then its own charges, and finally runs
 * the pass over all channels, whose result stands. A spectrometer with a grid sensor on any
 * channel takes the projectile charge from grid features instead of dust features in that full
 * pass.
 */
#include "events/auxiliary/Auxiliary+Spectrometer.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "events/EventsLog.hpp"
#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

using Instruments::AuxiliaryChannel;
using Waveforms::Waveform;

// The amplitude of a [time, amplitude] feature; absent for fewer than two numbers.
std::optional<double> amplitude(const std::optional<std::vector<double>>& pair) {
    if (!pair || pair->size() < 2) return std::nullopt;
    return (*pair)[1];
}

// Writes the shortest text that reads back as the same number. A double needs at most 24
// characters in this form, so the buffer of 32 is enough.
std::string text(const CustomUnits::Measurement<CustomUnits::UnitElectricCharge>& charge) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, charge.value).ptr;
    return std::string(buffer, end) + " " + charge.unit->symbol();
}

} // namespace

// The initialisers are positional and must follow the field order of the flags. The
// maximum-amplitude flag is masked by the impact-charge flag, so a definition without an impact
// charge never reports its maximum as one.
DovArerevid::AuxiliaryFeatureFlags featureFlags(const Instruments::WaveformDefinition& definition) {
    return {definition.hasImpactChargeFeature,
            definition.impactChargeFeatureIsMaximumAmplitude && definition.hasImpactChargeFeature,
            definition.auxiliaryHasDustChargeFeature, definition.hasGridSensor()};
}

// An empty list passes no charge on but still hands over the method, which lets callers record a
// reset as none. A null spectrum is ignored, so callers need not check it first.
void setProjectileCharge(SpectrumFields* spectrum, const std::vector<double>& values, ProjectileDataMethod method) {
    if (!spectrum) return;
    auto& projectile = *spectrum->projectile();
    if (values.empty()) {
        projectile.setCharge(std::nullopt, method);
        return;
    }
    std::vector<Projectile::Charge> charges;
    charges.reserve(values.size());
    for (const double v : values)
        charges.push_back(CustomUnits::coulombs(v));
    projectile.setCharge(charges, method);
}

// Both charges are rebuilt from the waveforms as they are now. Zero amplitudes count as no
// measurement, so a silent channel does not override the value of an earlier one.
void assignCharges(const DovArerevid::Auxiliary& auxiliary, SpectrumFields* spectrum,
                   const Instruments::Spectrometer* spectrometer) {
    if (!spectrum || !spectrometer) return;
    double impactCharge = 0;
    // Without this reset a charge from an earlier evaluation would survive when no channel yields
    // one now.
    setProjectileCharge(spectrum, {}, ProjectileDataMethod::none);
    const bool anyGridSensor = spectrometer->hasAnyGridSensor();
    for (const auto channel : auxiliary.channels()) {
        const auto waveform = auxiliary.waveform(channel);
        if (!waveform) continue;
        const double noise = waveform->physicalRmsNoise();
        // The choice is made for the whole spectrometer, not per channel: once one channel has a
        // grid sensor, the dust values of the others are no longer used here.
        if (!anyGridSensor) {
            // The magnitude is stored with the RMS noise as its uncertainty, so a dust value of
            // -3e-15 C counts as 3e-15 C.
            if (const auto dust = amplitude(waveform->physicalDustValue()); dust && *dust != 0)
                setProjectileCharge(spectrum, {std::abs(*dust), noise}, ProjectileDataMethod::instrumentSensor);
        } else {
            const auto definition = spectrometer->auxiliaryDefinitionAtPosition(channel);
            const auto p = waveform->fitParameters();
            const auto e = waveform->fitParameterUncertainties();
            // A fitted grid sensor takes precedence over the measured grid value. The fit holds
            // femtocoulombs, so copies of both lists are scaled to coulombs. If the sensor returns
            // an empty list, setProjectileCharge clears the charge an earlier channel had set.
            if (waveform->isFitted() && p && e && definition && definition->gridSensorDefinition) {
                std::vector<double> values(*p), errors(*e);
                for (auto& v : values)
                    v *= 1e-15;
                for (auto& v : errors)
                    v *= 1e-15;
                setProjectileCharge(spectrum,
                                    definition->gridSensorDefinition->triangleFeatureParameters(values, errors),
                                    ProjectileDataMethod::instrumentSensor);
            } else if (const auto grid = amplitude(waveform->physicalGridValue()); grid && *grid != 0) {
                setProjectileCharge(spectrum, {std::abs(*grid), noise}, ProjectileDataMethod::instrumentSensor);
            }
        }
        // The impact charge is taken from channels marked as reference, independently of which
        // branch above set the projectile charge.
        const auto byChannel = spectrometer->auxiliaryDefinition(channel);
        if (byChannel && byChannel->isReference)
            if (const auto impact = amplitude(waveform->physicalImpactValue()); impact && *impact != 0)
                impactCharge = std::abs(*impact);
    }
    auto& projectile = *spectrum->projectile();
    // Written on each run, so without a usable reference channel the impact charge becomes 0 C
    // rather than keeping an old value.
    projectile.setImpactCharge(CustomUnits::coulombs(impactCharge));
    moduleLog()->debug("spectrum{} impactCharge: {} projectileCharge: {}", spectrum->uuid().read().uuidString(),
                       text(projectile.impactCharge()), text(projectile.charge()));
}

// Works from explicit flags so that it can run without a definition at hand. The dust part
// converts the raw level itself: a raw dust of 130 over a baseline of 100 with a factor of 2e-16
// gives 6e-15 C, sign included. Channels converted by table are left out, as this linear formula
// does not apply to them.
void assignChannelCharges(const Waveform& waveform, bool hasGridSensor, bool hasDustChargeFeature,
                          bool hasImpactChargeFeature, bool isReference, SpectrumFields* spectrum) {
    if (!hasGridSensor && !waveform.isEmpty() &&
        waveform.rawDataConversionMethod() != Waveforms::RawDataConversionMethod::table && hasDustChargeFeature)
        if (const auto dust = amplitude(waveform.rawDustValue()))
            setProjectileCharge(spectrum,
                                {(*dust - waveform.baseLine()) * double(waveform.conversionFactor()),
                                 double(waveform.physicalRmsNoise())},
                                ProjectileDataMethod::instrumentSensor);
    if (hasImpactChargeFeature && isReference && spectrum) {
        const auto impact = waveform.physicalImpactValue();
        // The last number of the [time, amplitude] pair is the amplitude. An absent or empty pair
        // leaves the present impact charge in place.
        if (impact && !impact->empty()) spectrum->projectile()->setImpactCharge(CustomUnits::coulombs(impact->back()));
    }
}

namespace {
void assignFromChannel(const Waveform& waveform, const Instruments::WaveformDefinition& definition,
                       SpectrumFields* spectrum) {
    assignChannelCharges(waveform, definition.hasGridSensor(), definition.auxiliaryHasDustChargeFeature,
                         definition.hasImpactChargeFeature, definition.isReference, spectrum);
}
} // namespace

// Unlike the pass over all channels this one resets nothing, so a channel without usable features
// leaves the projectile as it was.
void assignCharges(const DovArerevid::Auxiliary& auxiliary, std::optional<AuxiliaryChannel> channel,
                   SpectrumFields* spectrum, const Instruments::Spectrometer* spectrometer) {
    if (!spectrometer || !channel) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    const auto waveform = auxiliary.waveform(channel);
    if (!waveform) return;
    assignFromChannel(*waveform, *definition, spectrum);
}

// With a raw maximum it is stored and the features follow from it; without one the old maximum is
// removed and the features are derived again. A missing channel, spectrometer or definition ends
// the call before anything is changed.
void processChannel(DovArerevid::Auxiliary& auxiliary, const std::optional<std::vector<double>>& rawMaximum,
                    std::optional<AuxiliaryChannel> channel, SpectrumFields* spectrum,
                    const Instruments::Spectrometer* spectrometer) {
    if (!channel || !spectrometer) return;
    const auto definition = spectrometer->auxiliaryDefinitionAtPosition(*channel);
    if (!definition) return;
    const auto flags = featureFlags(*definition);
    bool held = false;
    if (rawMaximum) {
        held = auxiliary.setMaximum(*rawMaximum, channel, flags, definition->symbol);
    } else if (const auto waveform = auxiliary.waveform(channel)) {
        waveform->setRawMaximumAmplitude(std::nullopt);
        DovArerevid::Auxiliary::updateDerivedFeatures(*waveform, flags, definition->symbol);
        held = true;
    }
    // The channel's own charges are assigned when the maximum was accepted or an existing waveform
    // was updated.
    if (held)
        if (const auto waveform = auxiliary.waveform(channel)) assignFromChannel(*waveform, *definition, spectrum);
    // Runs even when nothing was stored. It must come last, since its reset replaces the
    // projectile charge assigned just before.
    assignCharges(auxiliary, spectrum, spectrometer);
}

} // namespace Events

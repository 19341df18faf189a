/*
 * Gives access to a spectrum's signal, calibration and impact values, mostly by forwarding to its
 * waveform and its projectile. Methods that need the waveform fetch it once into a local and
 * return an empty, zero or null answer when there is none. Mass becomes flight time through
 * shiftParameter_ and stretchParameter_. Sample requests go through getTimeOfFlightData, unless
 * ADC noise is to be removed, which takes its own path over the whole time axis. Reference line
 * and composition type are stored as UUIDs and resolved on each read.
 */
#include "events/spectrum/Spectrum.hpp"

#include <cmath>

#include "CustomUnits/formatters/EnergyMeasurementFormatter.hpp"
#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/formatters/SpeedMeasurementFormatter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/integration/MassSpectrum+Integration.hpp"

namespace Events {

Support::IonType Spectrum::ionType() const {
    switch (polarity_) {
    case Support::Polarity::positive:
        return Support::IonType::cation;
    case Support::Polarity::negative:
        return Support::IonType::anion;
    // Dual polarity leaves the switch and is logged as an error. The caller still receives anion,
    // so the result alone does not reveal the problem.
    case Support::Polarity::dual:
        break;
    }
    log()->error("A spectrum cannot be of dual polarity!");
    return Support::IonType::anion;
}

bool Spectrum::isEmpty() const {
    const auto channel = waveform();
    return !channel || channel->isEmpty();
}

Spectrum::Voltage Spectrum::rmsNoiseMeasurement() const {
    const auto channel = waveform();
    if (!channel) return CustomUnits::zeroVolts();
    // A table-converted waveform keeps its noise in a separate physical field, others in the plain
    // one. The setter below makes the same choice, and the two must stay matched or a value just
    // set would not be read back.
    const bool table = channel->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table;
    return CustomUnits::volts(table ? double(channel->physicalRmsNoise()) : channel->rmsNoise());
}

void Spectrum::setRmsNoise(const Voltage& noise) { setRmsNoise(noise.value); }

void Spectrum::setRmsNoise(double volts) {
    if (const auto channel = waveform()) {
        if (channel->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table)
            channel->setPhysicalRmsNoise(float(volts));
        else
            channel->setRmsNoise(volts);
    }
    // Sends the value read back from the waveform rather than the argument. Without a waveform
    // nothing is stored and subscribers receive zero volts.
    rmsNoiseSubject_.send(rmsNoiseMeasurement());
}

std::optional<std::vector<double>> Spectrum::timeRange() const {
    // The instrument's own window takes precedence. An empty one counts as not set, and the
    // waveform's full range is used instead.
    auto window = instrumentTimeRange();
    if (!window.empty()) return window;
    const auto channel = waveform();
    if (!channel) return std::nullopt;
    return channel->timeRange();
}

int64_t Spectrum::samplingPoints() const {
    const auto channel = waveform();
    return channel ? channel->samplingPoints() : 0;
}

std::vector<double> Spectrum::samplingTimes() const {
    const auto channel = waveform();
    return channel ? channel->dt() : std::vector<double>{};
}

std::vector<double> Spectrum::startTimes() const {
    const auto channel = waveform();
    return channel ? channel->t0() : std::vector<double>{};
}

Spectrum::LinePtr Spectrum::referenceLine() const {
    const auto uuid = referenceLineUUID();
    if (!uuid) return nullptr;
    // The UUID may belong to a line that is no longer in the list; the result is then null.
    for (const auto& line : lines_)
        if (line && line->id() == *uuid) return line;
    return nullptr;
}

void Spectrum::setReferenceLine(const LinePtr& line) {
    setReferenceLineUUID(line ? std::optional(line->id()) : std::nullopt);
}

std::optional<Chemistry::CompositionType> Spectrum::compositionType() const {
    const auto uuid = compositionTypeUUID();
    if (!uuid) return std::nullopt;
    // The lookup reports failure by throwing. That is turned into an empty result, so callers
    // cannot tell a failed lookup from a spectrum without a type.
    try {
        return Chemistry::CompositionType::compositionType(*uuid);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Spectrum::setCompositionType(std::optional<Chemistry::CompositionType> type) {
    setCompositionTypeUUID(type ? std::optional(type->uuid) : std::nullopt);
}

// Flight time grows with the square root of mass. With a shift of 2 and a stretch of 3, mass 16
// gives 2 + 3 * 4 = 14. A negative mass gives NaN.
double Spectrum::convertToTime(double mass) const { return shiftParameter_ + stretchParameter_ * std::sqrt(mass); }

std::vector<double> Spectrum::convertToTime(const std::vector<double>& masses) const {
    // Same formula as the single-value overload, with the parameters read once for the whole list.
    // The result keeps the order and length of the input, and an empty list gives an empty one. A
    // change to the calibration formula has to be made in both overloads.
    const double shift = shiftParameter_, stretch = stretchParameter_;
    std::vector<double> times(masses);
    for (double& t : times)
        t = std::sqrt(t);
    for (double& t : times)
        t = t * stretch + shift;
    return times;
}

namespace {

std::optional<DovArerevid::WaveformSamples>
samplesOf(std::optional<std::pair<std::vector<double>, std::vector<float>>> data) {
    if (!data) return std::nullopt;
    // Moves both lists out of the pair, which is why the argument is taken by value.
    return DovArerevid::WaveformSamples{std::move(data->first), std::move(data->second)};
}

} // namespace

std::optional<DovArerevid::WaveformSamples>
Spectrum::getTimeOfFlightData(const std::optional<std::vector<double>>& range) const {
    const auto channel = waveform();
    if (!channel) return std::nullopt;
    return samplesOf(channel->timesAndPhysicalAmplitudesBetween(range));
}

std::optional<DovArerevid::WaveformSamples> Spectrum::getData(const std::vector<double>& range) const {
    return getTimeOfFlightData(range);
}

std::optional<DovArerevid::WaveformSamples>
Spectrum::getData(const std::vector<double>& range, bool filterADC, const std::vector<float>& adcNoise,
                  const std::shared_ptr<Waveforms::ConversionTable>& dn2v) const {
    // Without a request to filter, or without ADC noise to remove, this is the plain request and
    // the noise and table arguments are ignored.
    if (!filterADC || !hasAdcNoise()) return getTimeOfFlightData(range);
    const auto channel = waveform();
    // Once filtering applies, there is no fallback to unfiltered data. A missing waveform, a raw
    // source of waveform, a missing table or a failed noise removal gives an empty optional.
    if (!channel || channel->rawDataSource() == Waveforms::RawDataSource::waveform) return std::nullopt;
    // The filtered amplitudes cover every sample, so they pair with the whole
    // time axis, not with the times of the analysis window.
    auto times = channel->times();
    if (!dn2v) return std::nullopt;
    std::optional<std::vector<float>> amplitudes;
    try {
        amplitudes = DovArerevid::removeAdcNoise(*this, adcNoise, dn2v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!amplitudes) return std::nullopt;
    // An empty time axis gives a present but empty sample set, unlike the failures above. The
    // check must also come before front() and back() are read below.
    if (times.empty()) return DovArerevid::WaveformSamples{};
    // A range that is not two values keeps every sample.
    if (range.size() != 2) return DovArerevid::WaveformSamples{std::move(times), std::move(*amplitudes)};
    const double lower = range[0], upper = range[1];
    // When the range encloses the whole axis, both lists are handed over without testing each
    // sample. This reads the first and last times as the extremes, so the axis must be ascending.
    if (lower <= times.front() && times.back() <= upper)
        return DovArerevid::WaveformSamples{std::move(times), std::move(*amplitudes)};
    DovArerevid::WaveformSamples kept;
    // Stops at the shorter list, so a length mismatch cannot read past either end. Both bounds are
    // inclusive: a range of 2 to 4 over times 1, 2, 3, 4, 5 keeps 2, 3 and 4. A reversed range
    // keeps nothing.
    for (size_t i = 0; i < times.size() && i < amplitudes->size(); ++i)
        if (lower <= times[i] && times[i] <= upper) {
            kept.times.push_back(times[i]);
            kept.amplitudes.push_back((*amplitudes)[i]);
        }
    return kept;
}

double Spectrum::samplingTime(double time) const {
    const auto channel = waveform();
    // An interval of 0.0 means there is no waveform, so check it before dividing by it.
    return channel ? channel->samplingInterval(time) : 0.0;
}

// Returns the bare number in whatever unit the projectile's measurement carries. Speed is always
// present, while energy and energy density can be missing and then give an empty optional.
// getUncertainty and getValueString repeat this switch, so a new parameter has to be added to all
// three.
std::optional<double> Spectrum::getValue(Chemistry::ControlParameter parameter) const {
    switch (parameter) {
    case Chemistry::ControlParameter::none:
        return std::nullopt;
    case Chemistry::ControlParameter::speed:
        return projectile_->speed().value;
    case Chemistry::ControlParameter::energy: {
        const auto energy = projectile_->impactEnergy();
        return energy ? std::optional(energy->value) : std::nullopt;
    }
    case Chemistry::ControlParameter::energyDensity: {
        const auto density = projectile_->impactEnergyDensity();
        return density ? std::optional(density->value) : std::nullopt;
    }
    }
    // Reached only when the argument holds none of the listed enumerators. The switch has no
    // default label, which lets a compiler warn when a new one is left out.
    return std::nullopt;
}

std::optional<double> Spectrum::getUncertainty(Chemistry::ControlParameter parameter) const {
    switch (parameter) {
    case Chemistry::ControlParameter::none:
        return std::nullopt;
    case Chemistry::ControlParameter::speed:
        // Follows the same cases as getValue but reads the delta measurements. A value can
        // therefore be present while its uncertainty is missing, and the other way round.
        return projectile_->deltaSpeed().value;
    case Chemistry::ControlParameter::energy: {
        const auto energy = projectile_->deltaImpactEnergy();
        return energy ? std::optional(energy->value) : std::nullopt;
    }
    case Chemistry::ControlParameter::energyDensity: {
        const auto density = projectile_->deltaImpactEnergyDensity();
        return density ? std::optional(density->value) : std::nullopt;
    }
    }
    return std::nullopt;
}

// Formats the whole measurement rather than its bare number, with a formatter chosen for the
// quantity. Missing measurements give an empty optional, not an empty string.
std::optional<std::string> Spectrum::getValueString(Chemistry::ControlParameter parameter) const {
    switch (parameter) {
    case Chemistry::ControlParameter::none:
        return std::nullopt;
    case Chemistry::ControlParameter::speed:
        return CustomUnits::SpeedMeasurementFormatter().string(projectile_->speed());
    case Chemistry::ControlParameter::energy: {
        const auto energy = projectile_->impactEnergy();
        if (!energy) return std::nullopt;
        return CustomUnits::EnergyMeasurementFormatter().string(*energy);
    }
    case Chemistry::ControlParameter::energyDensity: {
        const auto density = projectile_->impactEnergyDensity();
        if (!density) return std::nullopt;
        return CustomUnits::MeasurementFormatter().string(*density);
    }
    }
    return std::nullopt;
}

bool Spectrum::isClipped() const {
    // One saturated line is enough to mark the spectrum as clipped. An empty line list gives
    // false.
    for (const auto& line : lines_)
        if (line && line->saturated()) return true;
    return false;
}

bool Spectrum::hasGainStageWaveform(const std::string& identifier) const {
    // The lock is held for the whole search, so the list cannot change under the loop. Null stages
    // are skipped.
    return gainStageWaveforms_.withLock([&](const std::vector<WaveformPtr>& all) {
        for (const auto& stage : all)
            if (stage && stage->identifier() == identifier) return true;
        return false;
    });
}

// Equality means the same UUID, whatever the contents. hashValue hashes that same UUID, so equal
// spectra also hash alike, which hashed containers need.
bool Spectrum::isEqual(const Spectrum& other) const {
    if (this == &other) return true;
    const auto right = other.uuid();
    return uuid() == right;
}

size_t Spectrum::hashValue() const { return std::hash<Support::UUID>{}(uuid()); }

} // namespace Events

/*
 * Copies an instrument definition property by property and answers lookups on it. The properties
 * sit in separate guarded boxes, so a lookup reads its list or definition into a local value once
 * and works on that. Copying runs from copy() through copyFrom() to take(), while artefacts go
 * through copiedArtefacts() because their list holds shared pointers. Lookups give an empty
 * optional when nothing matches.
 */
#include "Instruments/spectrometer/Spectrometer.hpp"

#include "Support/core/coding/DecodingError.hpp"

namespace Instruments {

namespace {

// The raw value is converted once, on first use, and shared by later constructions. If the
// conversion rejects it, a default SpiceObject stands in.
Spice::SpiceObject defaultSpacecraft() {
    static const Spice::SpiceObject craft = Spice::SpiceObject::fromRawValue(-82).value_or(Spice::SpiceObject());
    return craft;
}

Artefacts copiedArtefacts(const Artefacts& source) {
    Artefacts copies;
    copies.reserve(source.size());
    for (const auto& artefact : source) {
        auto copy = Waveforms::ArtefactDefinition::make();
        // A null entry still yields a default artefact, so the copy keeps the length and positions
        // of the source: three entries with the second null give three objects.
        if (artefact) copy->copyFrom(*artefact);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// The read is finished before the write starts. copyFrom() therefore moves one property at a time,
// and a writer active on the source meanwhile can leave the copy with a mix of old and new
// properties.
template <typename T>
void take(Support::Synchronized<T>& to, const Support::Synchronized<T>& from) {
    to.write(from.read());
}

} // namespace

Spectrometer::Spectrometer() : lastSaved(Support::Date::now()), spiceSC(defaultSpacecraft()) {}

void Spectrometer::copyFrom(const Spectrometer& o) {
    // Without this test a self-copy would replace the artefacts by new objects and cut off holders
    // of the old ones.
    if (&o == this) return;
    take(uuid, o.uuid);
    take(name, o.name);
    take(family, o.family);
    take(version, o.version);
    take(catalogVersion, o.catalogVersion);
    take(revision, o.revision);
    take(lastSaved, o.lastSaved);
    take(lastRevisedBy, o.lastRevisedBy);
    take(spectrometerType, o.spectrometerType);
    take(sensorType, o.sensorType);
    take(sensorIdentifier, o.sensorIdentifier);
    take(sensorResponseTime, o.sensorResponseTime);
    take(sensorGain, o.sensorGain);
    take(dynodesNumber, o.dynodesNumber);
    take(isGainStage, o.isGainStage);
    take(gainStageWaveformDefinition, o.gainStageWaveformDefinition);
    take(dynodesDefinition, o.dynodesDefinition);
    take(targetMaterial, o.targetMaterial);
    take(impactTarget, o.impactTarget);
    take(polarity, o.polarity);
    take(referenceTime, o.referenceTime);
    take(hasTimeRange, o.hasTimeRange);
    take(timeRange, o.timeRange);
    take(hasMassRange, o.hasMassRange);
    take(massRange, o.massRange);
    take(stretchParameterType, o.stretchParameterType);
    take(stretchParameter, o.stretchParameter);
    take(stretchParameterRange, o.stretchParameterRange);
    take(stretchParameterScript, o.stretchParameterScript);
    take(accelerationLength, o.accelerationLength);
    take(reflectronLength, o.reflectronLength);
    take(needsSpiceData, o.needsSpiceData);
    take(spiceSC, o.spiceSC);
    take(spiceOrigin, o.spiceOrigin);
    take(isArticulatable, o.isArticulatable);
    take(sensitiveAreaTable, o.sensitiveAreaTable);
    take(sensitiveArea, o.sensitiveArea);
    take(needsLabData, o.needsLabData);
    take(spectrumDefinition, o.spectrumDefinition);
    take(hasPreprocessedData, o.hasPreprocessedData);
    take(hasAdcNoise, o.hasAdcNoise);
    take(adcNoise, o.adcNoise);
    take(auxiliaryDefinitions, o.auxiliaryDefinitions);
    take(electrodeDefinitions, o.electrodeDefinitions);
    // take() would copy only the pointers, and an edit to an artefact of one instrument would then
    // show in the other. A property added to the class needs its own line in this function.
    artefacts.write(copiedArtefacts(o.artefacts.read()));
    take(orbitObservables, o.orbitObservables);
    take(eventDataSource, o.eventDataSource);
    take(notes, o.notes);
}

std::shared_ptr<Spectrometer> Spectrometer::copy() const {
    auto copy = make();
    copy->copyFrom(*this);
    return copy;
}

std::string Spectrometer::familyAndVersion() const { return family.read() + " " + std::to_string(version.read()); }

bool Spectrometer::hasOrbitObservables() const {
    // One read serves both tests, so the list cannot change between them. An absent list and an
    // empty one both count as no observables.
    const auto observables = orbitObservables.read();
    return observables && !observables->empty();
}

std::optional<WaveformDefinition> Spectrometer::auxiliaryDefinition(Waveforms::WaveformType type) const {
    const auto list = auxiliaryDefinitions.read();
    // The pointer is used while the local list is still alive, and the caller gets a copy of the
    // definition.
    if (const auto* found = firstWaveformDefinition(type, list.values())) return *found;
    return std::nullopt;
}

std::optional<float> Spectrometer::auxiliaryConversion(Waveforms::WaveformType type) const {
    const auto list = auxiliaryDefinitions.read();
    if (const auto* found = firstWaveformDefinition(type, list.values())) return found->conversion;
    return std::nullopt;
}

std::optional<int64_t> Spectrometer::electrodeIdentifier(ElectrodeType type) const {
    const auto list = electrodeDefinitions.read();
    if (const auto* found = first(list.values(), type)) return found->id;
    return std::nullopt;
}

std::optional<double> Spectrometer::effectiveStretchParameter(
    const std::function<std::optional<double>(const std::string&)>& evaluate) const {
    switch (stretchParameterType.read()) {
    case StretchParameterType::fix: return stretchParameter.read();
    case StretchParameterType::variable: return std::nullopt;
    case StretchParameterType::script:
        // Calling an empty std::function would throw std::bad_function_call.
        if (!evaluate) return std::nullopt;
        return evaluate(stretchParameterScript.read());
    }
    // Reached only if the stored type is none of the three enumerators.
    return std::nullopt;
}

std::vector<Gain> availableGains(const std::shared_ptr<const Spectrometer>& spectrometer) {
    // A null instrument is treated like one without gain stages.
    if (!spectrometer) return {};
    return spectrometer->availableGains();
}

std::optional<Waveforms::ConversionTable> Spectrometer::spectrumConversionTable() const {
    const auto definition = spectrumDefinition.read();
    // Tested before the table is named, so a waveform spectrum does not trigger a table load.
    if (definition.rawDataSource == Waveforms::RawDataSource::waveform) return std::nullopt;
    return Waveforms::ConversionTable::named(definition.conversionTable);
}

} // namespace Instruments

// The keyed form of a spectrometer: 48 keys, absent optionals written as
// null; the SPICE bodies as their NAIF codes.

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/DecodingError.hpp"

namespace Instruments {

namespace {

// The strict way to read a body: an unknown code is an error here and is not replaced by a
// fallback, so a stored spectrometer cannot silently change its spacecraft or origin.
Spice::SpiceObject decodeSpiceObject(const Support::KeyedDecodingContainer& c, std::string_view key) {
    const auto code = c.decode<int64_t>(key);
    if (auto object = Spice::SpiceObject::fromRawValue(code)) return *object;
    // The key is appended to the container's path so that the error names the very field, spiceSC
    // or spiceOrigin, and not just the spectrometer around it. The message carries the rejected
    // code.
    throw Support::DecodingError::dataCorrupted(
        {c.codingPath().appending(Support::CodingKey(key)),
         "Cannot initialize SpiceObject from invalid Int value " + std::to_string(code)});
}

} // namespace

// The key names are the contract with decode below: renaming one here without changing it there
// breaks reading, or quietly gives a default where decode allows the key to be missing. Each
// property is read on its own, so the spectrometer must not change during the call if the form is
// to be consistent.
void Spectrometer::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid.read());
    c.encode("catalogVersion", catalogVersion.read());
    c.encode("revision", revision.read());
    c.encode("lastSaved", lastSaved.read());
    c.encode("lastRevisedBy", lastRevisedBy.read());
    c.encode("name", name.read());
    c.encode("family", family.read());
    c.encode("version", version.read());
    c.encode("spectrometerType", spectrometerType.read());
    c.encode("sensorType", sensorType.read());
    c.encode("sensorIdentifier", sensorIdentifier.read());
    c.encode("sensorResponseTime", sensorResponseTime.read());
    c.encode("sensorGain", sensorGain.read());
    c.encode("dynodesNumber", dynodesNumber.read());
    // values() hands the encoder the plain vector, the type decode asks for under the same key.
    // The other lists written with values() follow the same rule.
    c.encode("dynodesDefinition", dynodesDefinition.read().values());
    c.encode("gainStageWaveformDefinition", gainStageWaveformDefinition.read());
    c.encode("referenceTime", referenceTime.read());
    // Writes the key even without a value, so the number of keys does not depend on the content.
    // decode reads these fields with decodeIfPresent, and an absent value stays absent.
    c.encodeOrNil("targetMaterial", targetMaterial.read());
    c.encodeOrNil("impactTarget", impactTarget.read());
    c.encode("polarity", polarity.read());
    c.encode("needsSpiceData", needsSpiceData.read());
    // Stored as a 64-bit integer, the type decodeSpiceObject reads before it turns the code back
    // into an object.
    c.encode("spiceSC", int64_t(spiceSC.read().rawValue()));
    c.encode("spiceOrigin", int64_t(spiceOrigin.read().rawValue()));
    c.encode("isArticulatable", isArticulatable.read());
    c.encode("sensitiveAreaTable", sensitiveAreaTable.read());
    c.encode("sensitiveArea", sensitiveArea.read());
    c.encode("needsLabData", needsLabData.read());
    // The range below is written even when this flag is false, so switching the flag off and
    // saving does not lose the range. The mass range is handled likewise.
    c.encode("hasTimeRange", hasTimeRange.read());
    c.encode("timeRange", timeRange.read());
    c.encode("hasMassRange", hasMassRange.read());
    c.encode("massRange", massRange.read());
    // Value, range and script are all written whichever type is chosen, so those not in use
    // survive a save as well.
    c.encode("stretchParameterType", stretchParameterType.read());
    c.encode("stretchParameter", stretchParameter.read());
    c.encode("stretchParameterRange", stretchParameterRange.read());
    c.encode("stretchParameterScript", stretchParameterScript.read());
    c.encode("accelerationLength", accelerationLength.read());
    c.encode("reflectronLength", reflectronLength.read());
    c.encode("hasPreprocessedData", hasPreprocessedData.read());
    c.encode("hasAdcNoise", hasAdcNoise.read());
    c.encode("adcNoise", adcNoise.read().values());
    c.encode("spectrumDefinition", spectrumDefinition.read());
    c.encode("auxiliaryDefinitions", auxiliaryDefinitions.read().values());
    c.encode("electrodeDefinitions", electrodeDefinitions.read().values());
    c.encode("artefacts", artefacts.read());
    c.encodeOrNil("orbitObservables", orbitObservables.read());
    c.encode("eventDataSource", eventDataSource.read());
    c.encode("isGainStage", isGainStage.read());
    c.encodeOrNil("notes", notes.read());
}

// Works in two phases: first every field is decoded into a local, then a spectrometer is made and
// filled. An error in the first phase leaves before the spectrometer exists, so no half-filled one
// can escape. A key read with decode is required; one read with decodeIfPresent may be missing.
std::shared_ptr<Spectrometer> Spectrometer::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // A form without an identifier is accepted and gets a default-constructed UUID.
    const auto uuid = c.decodeIfPresent<Support::UUID>("uuid").value_or(Support::UUID());
    const auto name = c.decode<std::string>("name");
    const auto family = c.decode<std::string>("family");
    const auto version = c.decode<int64_t>("version");
    const auto spectrometerType = c.decode<SpectrometerType>("spectrometerType");
    const auto polarity = c.decode<Support::Polarity>("polarity");
    const auto sensorType = c.decode<SensorType>("sensorType");
    const auto sensorIdentifier = c.decode<std::string>("sensorIdentifier");
    const auto sensorResponseTime = c.decode<float>("sensorResponseTime");
    const auto sensorGain = c.decode<float>("sensorGain");
    const auto dynodesNumber = c.decode<int64_t>("dynodesNumber");
    // A missing key means true, not false. encode writes the key each time, so this default
    // matters only for a form that lacks it.
    const auto isGainStage = c.decodeIfPresent<bool>("isGainStage").value_or(true);
    auto gainStageWaveformDefinition =
        c.decodeIfPresent<WaveformDefinition>("gainStageWaveformDefinition").value_or(WaveformDefinition());
    // Locals passed on with std::move below are declared without const; making them const would
    // compile but turn each move into a copy.
    auto dynodesDefinition = c.decode<std::vector<GainStageDefinition>>("dynodesDefinition");
    // Stays empty when missing, as does impactTarget. The catalogue reader differs: it fills in
    // "?" and 0.
    auto targetMaterial = c.decodeIfPresent<std::string>("targetMaterial");
    const auto impactTarget = c.decodeIfPresent<int64_t>("impactTarget");
    const auto referenceTime = c.decode<ReferenceTime>("referenceTime");
    // Both the flag and its range are required, even when the flag is false. An unused range must
    // still be in the form as a list.
    const auto hasTimeRange = c.decode<bool>("hasTimeRange");
    auto timeRange = c.decode<std::vector<double>>("timeRange");
    const auto hasMassRange = c.decode<bool>("hasMassRange");
    auto massRange = c.decode<std::vector<double>>("massRange");
    const auto stretchParameterType = c.decode<StretchParameterType>("stretchParameterType");
    const auto stretchParameter = c.decode<double>("stretchParameter");
    auto stretchParameterRange = c.decode<std::vector<double>>("stretchParameterRange");
    auto stretchParameterScript = c.decode<std::string>("stretchParameterScript");
    const auto hasAdcNoise = c.decode<bool>("hasAdcNoise");
    auto adcNoise = c.decode<std::vector<float>>("adcNoise");
    const auto hasPreprocessedData = c.decode<bool>("hasPreprocessedData");
    auto spectrumDefinition = c.decode<WaveformDefinition>("spectrumDefinition");
    auto artefacts = c.decode<Artefacts>("artefacts");
    const auto isArticulatable = c.decode<bool>("isArticulatable");
    const auto sensitiveArea = c.decode<float>("sensitiveArea");
    auto sensitiveAreaTable = c.decode<std::string>("sensitiveAreaTable");
    const auto needsLabData = c.decode<bool>("needsLabData");
    // The two lengths may be missing and then are 0.0, the same default as in the catalogue
    // reader.
    const auto accelerationLength = c.decodeIfPresent<double>("accelerationLength").value_or(0.0);
    const auto reflectronLength = c.decodeIfPresent<double>("reflectronLength").value_or(0.0);
    auto auxiliaryDefinitions = c.decode<std::vector<WaveformDefinition>>("auxiliaryDefinitions");
    auto electrodeDefinitions = c.decode<std::vector<ElectrodeDefinition>>("electrodeDefinitions");
    const auto needsSpiceData = c.decode<bool>("needsSpiceData");
    // An unknown code in either of these two fields fails the whole decode.
    const auto spiceSC = decodeSpiceObject(c, "spiceSC");
    const auto spiceOrigin = decodeSpiceObject(c, "spiceOrigin");
    // Missing observables stay nullopt, which is kept apart from a list that is present but empty.
    auto orbitObservables = c.decodeIfPresent<std::vector<Spice::SpiceItem>>("orbitObservables");
    // A form without this key is taken to come from scope data.
    const auto eventDataSource =
        c.decodeIfPresent<EventDataSource>("eventDataSource").value_or(EventDataSource::scopeData);
    auto notes = c.decodeIfPresent<std::string>("notes");
    // These four are required as well. A form lacking one of them is rejected even though all the
    // fields above were read.
    const auto catalogVersion = c.decode<float>("catalogVersion");
    const auto revision = c.decode<int64_t>("revision");
    const auto lastSaved = c.decode<Support::Date>("lastSaved");
    auto lastRevisedBy = c.decode<std::string>("lastRevisedBy");

    // Nothing is decoded from here on, so a new field needs its decoding above this line and its
    // write below, besides its line in encode.
    auto s = make();
    s->uuid.write(uuid);
    s->name.write(name);
    s->family.write(family);
    s->version.write(version);
    s->spectrometerType.write(spectrometerType);
    s->polarity.write(polarity);
    s->sensorType.write(sensorType);
    s->sensorIdentifier.write(sensorIdentifier);
    s->sensorResponseTime.write(sensorResponseTime);
    s->sensorGain.write(sensorGain);
    s->dynodesNumber.write(dynodesNumber);
    s->isGainStage.write(isGainStage);
    s->gainStageWaveformDefinition.write(std::move(gainStageWaveformDefinition));
    s->dynodesDefinition.write(std::move(dynodesDefinition));
    s->targetMaterial.write(std::move(targetMaterial));
    s->impactTarget.write(impactTarget);
    s->referenceTime.write(referenceTime);
    s->hasTimeRange.write(hasTimeRange);
    s->timeRange.write(std::move(timeRange));
    s->hasMassRange.write(hasMassRange);
    s->massRange.write(std::move(massRange));
    s->stretchParameterType.write(stretchParameterType);
    s->stretchParameter.write(stretchParameter);
    s->stretchParameterRange.write(std::move(stretchParameterRange));
    s->stretchParameterScript.write(std::move(stretchParameterScript));
    s->hasAdcNoise.write(hasAdcNoise);
    s->adcNoise.write(std::move(adcNoise));
    s->hasPreprocessedData.write(hasPreprocessedData);
    s->spectrumDefinition.write(std::move(spectrumDefinition));
    // Each decoded artefact is copied into a newly made one, and only the copies are stored, so
    // the spectrometer shares no artefact object with the decoded list. Order and number are kept:
    // three decoded artefacts give three copies. Each pointer is dereferenced and so must not be
    // null.
    Artefacts copies;
    for (const auto& artefact : artefacts) {
        auto copy = Waveforms::ArtefactDefinition::make();
        copy->copyFrom(*artefact);
        copies.push_back(std::move(copy));
    }
    // Written once after the loop, so the property goes straight to the full list and never holds
    // a part of it.
    s->artefacts.write(std::move(copies));
    s->isArticulatable.write(isArticulatable);
    s->sensitiveArea.write(sensitiveArea);
    s->sensitiveAreaTable.write(std::move(sensitiveAreaTable));
    s->needsLabData.write(needsLabData);
    s->accelerationLength.write(accelerationLength);
    s->reflectronLength.write(reflectronLength);
    s->auxiliaryDefinitions.write(std::move(auxiliaryDefinitions));
    s->electrodeDefinitions.write(std::move(electrodeDefinitions));
    s->needsSpiceData.write(needsSpiceData);
    s->spiceSC.write(spiceSC);
    s->spiceOrigin.write(spiceOrigin);
    s->orbitObservables.write(std::move(orbitObservables));
    s->eventDataSource.write(eventDataSource);
    s->notes.write(std::move(notes));
    s->catalogVersion.write(catalogVersion);
    // Revision, date and editor are taken over as stored, since decoding does not count as a
    // revision: a form with revision 7 gives a spectrometer with revision 7.
    s->revision.write(revision);
    s->lastSaved.write(lastSaved);
    s->lastRevisedBy.write(std::move(lastRevisedBy));
    return s;
}

} // namespace Instruments

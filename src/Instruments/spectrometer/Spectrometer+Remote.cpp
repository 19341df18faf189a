/*
 * Converts a spectrometer definition to the record exchanged with the remote side and back. Going
 * out, the waveform definitions of three kinds are gathered into one list, nested definitions
 * become JSON texts and enumerations are mapped case by case. Coming back, the list is split again
 * by the flags on its entries, and absent optional fields receive defaults. The two directions
 * must be changed together, because some facts travel only indirectly, such as the need for SPICE
 * data, which is read from the presence of a spacecraft name.
 */
#include "Instruments/spectrometer/Spectrometer+Remote.hpp"

#include "Instruments/definitions/RemoteEnumerations.hpp"
#include "Instruments/definitions/WaveformDefinition+Remote.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Instruments {

namespace {

namespace H = HaldenModels;

template <typename T>
std::string jsonText(const T& value) {
    Support::JSONEncoder encoder;
    // Dates inside the nested definitions are written as milliseconds since 1970, so this setting
    // is part of the text format.
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(value);
}

// The mappings go by name, so the two enums may number their cases differently. There is no
// default case, which lets a compiler warn when an enumerator is added but not mapped. The return
// after the switch serves only values outside the listed cases and gives the enumerator with value
// zero.
H::SpectrometerType toRemote(SpectrometerType v) {
    switch (v) {
    case SpectrometerType::unknown: return H::SpectrometerType::unknown;
    case SpectrometerType::linear: return H::SpectrometerType::linear;
    case SpectrometerType::reflectron: return H::SpectrometerType::reflectron;
    }
    return {};
}
SpectrometerType fromRemote(H::SpectrometerType v) {
    switch (v) {
    case H::SpectrometerType::unknown: return SpectrometerType::unknown;
    case H::SpectrometerType::linear: return SpectrometerType::linear;
    case H::SpectrometerType::reflectron: return SpectrometerType::reflectron;
    }
    return {};
}
H::SensorType toRemote(SensorType v) {
    switch (v) {
    case SensorType::unknown: return H::SensorType::unknown;
    case SensorType::multiplier: return H::SensorType::multiplier;
    case SensorType::microChannelPlate: return H::SensorType::microChannelPlate;
    case SensorType::channeltron: return H::SensorType::channeltron;
    }
    return {};
}
SensorType fromRemote(H::SensorType v) {
    switch (v) {
    case H::SensorType::unknown: return SensorType::unknown;
    case H::SensorType::multiplier: return SensorType::multiplier;
    case H::SensorType::microChannelPlate: return SensorType::microChannelPlate;
    case H::SensorType::channeltron: return SensorType::channeltron;
    }
    return {};
}
H::ReferenceTime toRemote(ReferenceTime v) {
    switch (v) {
    case ReferenceTime::spectrum: return H::ReferenceTime::spectrum;
    case ReferenceTime::triggerTime: return H::ReferenceTime::triggerTime;
    case ReferenceTime::spectrometer: return H::ReferenceTime::spectrometer;
    }
    return {};
}
ReferenceTime fromRemote(H::ReferenceTime v) {
    switch (v) {
    case H::ReferenceTime::spectrum: return ReferenceTime::spectrum;
    case H::ReferenceTime::triggerTime: return ReferenceTime::triggerTime;
    case H::ReferenceTime::spectrometer: return ReferenceTime::spectrometer;
    }
    return {};
}
H::EventDataSource toRemote(EventDataSource v) {
    switch (v) {
    case EventDataSource::unknown: return H::EventDataSource::unknown;
    case EventDataSource::ccsdsPackets: return H::EventDataSource::ccsdsPackets;
    case EventDataSource::scopeData: return H::EventDataSource::scopeData;
    case EventDataSource::csvData: return H::EventDataSource::csvData;
    }
    return {};
}
EventDataSource fromRemote(H::EventDataSource v) {
    switch (v) {
    case H::EventDataSource::unknown: return EventDataSource::unknown;
    case H::EventDataSource::ccsdsPackets: return EventDataSource::ccsdsPackets;
    case H::EventDataSource::scopeData: return EventDataSource::scopeData;
    case H::EventDataSource::csvData: return EventDataSource::csvData;
    }
    return {};
}
H::SpectrometerPolarity toRemote(Support::Polarity v) {
    switch (v) {
    case Support::Polarity::negative: return H::SpectrometerPolarity::negative;
    case Support::Polarity::positive: return H::SpectrometerPolarity::positive;
    case Support::Polarity::dual: return H::SpectrometerPolarity::dual;
    }
    // Unlike the other mappings, polarity falls back to a named case, positive, in both
    // directions.
    return H::SpectrometerPolarity::positive;
}
Support::Polarity fromRemote(H::SpectrometerPolarity v) {
    switch (v) {
    case H::SpectrometerPolarity::negative: return Support::Polarity::negative;
    case H::SpectrometerPolarity::positive: return Support::Polarity::positive;
    case H::SpectrometerPolarity::dual: return Support::Polarity::dual;
    }
    return Support::Polarity::positive;
}

// The body of a record's name: the display names the writer writes first,
// then the names the toolkit knows.
std::optional<Spice::SpiceObject> bodyNamed(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    for (const auto& object : Spice::SpiceObject::allCases())
        if (object.name() == *name) return object;
    // Reached only when no display name matches exactly. A failure here becomes none, so an
    // unknown body name does not abort the reading of the whole record.
    try {
        return Spice::SpiceObject::fromName(*name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Undoes the widening done when the record is written. A float survives the trip through double
// exactly; a value that needs double precision is rounded here.
std::vector<float> narrowed(const std::vector<double>& values) {
    std::vector<float> result;
    result.reserve(values.size());
    for (double v : values) result.push_back(float(v));
    return result;
}

} // namespace

// Builds one gain stage from a flagged waveform entry. Absent fields become neutral values: stage
// number 0, gain 1.0, offset 0.0, clipping amplitude 0.0 and an undefined waveform type. The
// remaining literals are not taken from the record, and since the arguments are positional they
// must stay in step with the constructor.
GainStageDefinition gainStage(const H::HaldenWaveformDefinitionDTO& r) {
    return GainStageDefinition(r.id.value_or(Support::UUID()), r.shortName, r.stageNumber.value_or(0),
                               float(r.gain.value_or(1.0)),
                               r.waveformType ? Remote::fromRemote(*r.waveformType) : Waveforms::WaveformType::undefined,
                               1.0f, 0.0f, r.offset.value_or(0.0), float(r.clippingAmplitude.value_or(0.0)), false,
                               false, false, true);
}

H::HaldenInstrumentDTO instrumentRecord(const Spectrometer& s) {
    H::HaldenInstrumentDTO r;
    const auto uuid = s.uuid.read();
    // Auxiliary waveforms, the spectrum waveform and the gain stages share this one list. The
    // reader separates them by flags and not by position, but the order within a kind is kept when
    // it reads them back.
    for (const auto& d : s.auxiliaryDefinitions.read()) r.waveforms.push_back(waveformDefinitionRecord(d, uuid, true));
    r.waveforms.push_back(waveformDefinitionRecord(s.spectrumDefinition.read(), uuid, false));
    const auto stages = s.dynodesDefinition.read();
    if (!stages.empty()) {
        // The stages share one waveform definition, which is passed along with each of them;
        // without stages it is not sent at all.
        const auto gainStageDefinition = s.gainStageWaveformDefinition.read();
        for (const auto& g : stages) r.waveforms.push_back(waveformDefinitionRecord(g, gainStageDefinition, uuid));
    }
    for (const auto& e : s.electrodeDefinitions.read()) r.electrodeDefinitions.push_back(jsonText(e));
    // Null artefacts are skipped, so the record may hold fewer entries than the definition.
    for (const auto& a : s.artefacts.read())
        if (a) r.artefacts.push_back(a->jsonString());
    // An unset list and an empty one look the same in the record, and items without a JSON form
    // are left out.
    if (const auto observables = s.orbitObservables.read())
        for (const auto& item : *observables)
            if (auto text = item.json()) r.orbitObservables.push_back(*text);

    r.id = uuid;
    r.instrumentName = s.name.read();
    r.instrumentFamily = s.family.read();
    r.version = s.version.read();
    r.spectrometerType = toRemote(s.spectrometerType.read());
    r.sensorType = toRemote(s.sensorType.read());
    r.sensorBrand = s.sensorIdentifier.read();
    r.sensorResponseTime = double(s.sensorResponseTime.read());
    r.sensorGain = double(s.sensorGain.read());
    r.dynodesNumber = s.dynodesNumber.read();
    r.isGainStage = s.isGainStage.read();
    r.targetMaterial = s.targetMaterial.read();
    r.polarity = toRemote(s.polarity.read());
    r.referenceTime = toRemote(s.referenceTime.read());
    r.hasTimeRange = s.hasTimeRange.read();
    r.timeRange = s.timeRange.read();
    r.hasMassRange = s.hasMassRange.read();
    r.massRange = s.massRange.read();
    const auto stretchRange = s.stretchParameterRange.read();
    // The flag follows from the range alone, without consulting stretchParameterType: a range of
    // {0.0006, 1e-6} sends true and the range, an empty one sends false and leaves the range
    // unset.
    r.hasVariableStretch = !stretchRange.empty();
    r.stretchParameter = s.stretchParameter.read();
    if (!stretchRange.empty()) r.stretchParameterRange = stretchRange;
    r.accelerationLength = s.accelerationLength.read();
    r.reflectronLength = s.reflectronLength.read();
    r.needsLabData = s.needsLabData.read();
    // The names must be left out when SPICE data is not needed, because the reader takes the
    // presence of spiceSC as that flag. Writing them unconditionally would turn the flag on for
    // every definition read back.
    if (s.needsSpiceData.read()) {
        r.spiceSC = s.spiceSC.read().name();
        r.spiceOrigin = s.spiceOrigin.read().name();
    }
    r.isArticulatable = s.isArticulatable.read();
    r.sensitiveArea = double(s.sensitiveArea.read());
    r.hasPreprocessedData = s.hasPreprocessedData.read();
    r.hasAdcNoise = s.hasAdcNoise.read();
    // An empty noise list is left unset rather than sent as an empty one; the reader turns both
    // into an empty list.
    if (const auto noise = s.adcNoise.read(); !noise.empty())
        r.adcNoise = std::vector<double>(noise.begin(), noise.end());
    r.eventDataSource = toRemote(s.eventDataSource.read());
    r.notes = s.notes.read();
    return r;
}

// Builds a new definition from a record in two phases: the nested lists are decoded into locals
// first, then a fresh definition is made and filled. An exception while decoding therefore leaves
// no half-filled object behind.
std::shared_ptr<Spectrometer> spectrometer(const H::HaldenInstrumentDTO& r) {
    std::vector<WaveformDefinition> auxiliary;
    for (const auto& w : r.waveforms)
        if (w.isAuxiliaryWaveform) auxiliary.push_back(waveformDefinition(w));
    // The first entry flagged as time of flight wins and later ones are ignored. Without one, a
    // default waveform definition is used.
    std::optional<WaveformDefinition> spectrum;
    for (const auto& w : r.waveforms)
        if (w.isTimeOfFlightWaveform) {
            spectrum = waveformDefinition(w);
            break;
        }
    std::vector<GainStageDefinition> stages;
    for (const auto& w : r.waveforms)
        if (w.isGainStageWaveform) stages.push_back(gainStage(w));
    std::vector<ElectrodeDefinition> electrodes;
    for (const auto& text : r.electrodeDefinitions)
        electrodes.push_back(Support::JSONDecoder().decode<ElectrodeDefinition>(std::string_view(text)));
    std::vector<Spice::SpiceItem> observables;
    // Texts that do not yield an item are dropped, so one unreadable observable does not stop the
    // rest from loading.
    for (const auto& text : r.orbitObservables)
        if (auto item = Spice::SpiceItem::fromJson(text)) observables.push_back(std::move(*item));
    Artefacts artefacts;
    for (const auto& text : r.artefacts)
        if (auto decoded = Waveforms::ArtefactDefinition::fromJSONString(text)) {
            // The list holds objects created by make(), so the decoded content is copied into one
            // instead of being stored directly.
            auto copy = Waveforms::ArtefactDefinition::make();
            copy->copyFrom(*decoded);
            artefacts.push_back(std::move(copy));
        }

    auto s = Spectrometer::make();
    s->auxiliaryDefinitions.write(std::move(auxiliary));
    s->spectrumDefinition.write(spectrum.value_or(WaveformDefinition()));
    s->dynodesDefinition.write(std::move(stages));
    s->electrodeDefinitions.write(std::move(electrodes));
    // Written only when something was decoded; otherwise the new definition keeps the value it was
    // made with.
    if (!observables.empty()) s->orbitObservables.write(std::move(observables));
    s->artefacts.write(std::move(artefacts));
    s->uuid.write(r.id.value_or(Support::UUID()));
    s->name.write(r.instrumentName);
    s->family.write(r.instrumentFamily);
    s->version.write(r.version);
    s->spectrometerType.write(fromRemote(r.spectrometerType));
    s->sensorType.write(fromRemote(r.sensorType));
    s->sensorIdentifier.write(r.sensorBrand.value_or(""));
    s->sensorResponseTime.write(float(r.sensorResponseTime.value_or(0)));
    s->sensorGain.write(float(r.sensorGain.value_or(0)));
    s->dynodesNumber.write(r.dynodesNumber.value_or(0));
    s->isGainStage.write(r.isGainStage);
    s->targetMaterial.write(r.targetMaterial);
    s->polarity.write(fromRemote(r.polarity));
    s->referenceTime.write(fromRemote(r.referenceTime));
    s->hasTimeRange.write(r.hasTimeRange);
    // The default applies only when the range is absent, independently of hasTimeRange, so a
    // definition marked as having no range still holds two usable bounds. The mass range below
    // works the same way, with 0 to 500.
    s->timeRange.write(r.timeRange.value_or(std::vector<double>{0.0, 6.4e-6}));
    s->hasMassRange.write(r.hasMassRange);
    s->massRange.write(r.massRange.value_or(std::vector<double>{0.0, 500.0}));
    s->stretchParameterType.write(r.hasVariableStretch ? StretchParameterType::variable : StretchParameterType::fix);
    s->stretchParameter.write(r.stretchParameter.value_or(7e-7));
    s->stretchParameterRange.write(r.stretchParameterRange.value_or(std::vector<double>{0.0006, 1e-6}));
    s->accelerationLength.write(r.accelerationLength.value_or(0));
    s->reflectronLength.write(r.reflectronLength.value_or(0));
    s->needsLabData.write(r.needsLabData);
    // The counterpart of the conditional write in instrumentRecord: a spacecraft name means that
    // SPICE data is needed, while an origin alone does not.
    s->needsSpiceData.write(r.spiceSC.has_value());
    // With an unknown name the flag above stays true, but the spacecraft keeps the value the new
    // definition was made with.
    if (auto craft = bodyNamed(r.spiceSC)) s->spiceSC.write(*craft);
    if (auto origin = bodyNamed(r.spiceOrigin)) s->spiceOrigin.write(*origin);
    s->isArticulatable.write(r.isArticulatable);
    s->sensitiveArea.write(float(r.sensitiveArea));
    s->hasPreprocessedData.write(r.hasPreprocessedData);
    s->hasAdcNoise.write(r.hasAdcNoise);
    s->adcNoise.write(narrowed(r.adcNoise.value_or(std::vector<double>{})));
    s->eventDataSource.write(fromRemote(r.eventDataSource));
    s->notes.write(r.notes);
    // These bookkeeping fields are not taken from the record. Starting from 0, the first database
    // save stamps revision 1 and the current catalogue version.
    s->catalogVersion.write(0);
    s->revision.write(0);
    s->lastRevisedBy.write("");
    return s;
}

HaldenModels::HaldenInstrumentDTO Spectrometer::dto() const { return instrumentRecord(*this); }

// The content is the remote record itself, so a field missing from instrumentRecord is missing
// from the content too.
Spectrometer::Content Spectrometer::content() const { return dto(); }

} // namespace Instruments

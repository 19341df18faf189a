#pragma once
// The definition of one instrument model: identity, family and version, the
// ion sensor and its gain stages, time and mass ranges, the stretch parameter
// of the time-of-flight calibration, the raw-signal definitions of the
// spectrum and the auxiliary channels, electrodes, artefacts, SPICE settings
// and notes.
//
// A shared object (std::shared_ptr). Every property is its own guarded box:
// `s->name.read()`, `s->name.write("Tavo")`; each single read or write is
// whole, a read-then-write is not atomic (use `withLock` on one box for
// that). List properties share storage between reads until written. Two
// definitions are the same when their uuids are.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/Gain.hpp"
#include "Instruments/definitions/SharedList.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/Polarity.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/storage/ReferenceDatabaseItem.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "spice/SpiceItem.hpp"
#include "spice/SpiceObject.hpp"

namespace HaldenModels {
struct HaldenInstrumentDTO; // the remote record (Spectrometer+Remote.hpp converts)
}

namespace Instruments {

using Artefacts = std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>;

class Spectrometer : public Support::ReferenceDatabaseItemBase<Spectrometer> {
public:
    template <typename T>
    using Box = Support::Synchronized<T>;

    // Every property at its default: a fresh uuid, saved now.
    Spectrometer();
    static std::shared_ptr<Spectrometer> make() { return std::make_shared<Spectrometer>(); }
    Spectrometer(const Spectrometer&) = delete;
    Spectrometer& operator=(const Spectrometer&) = delete;

    Box<Support::UUID> uuid;
    Box<std::string> name{"Unknown"};
    Box<std::string> family{"Unknown"};
    Box<int64_t> version{1};
    Box<float> catalogVersion{0.0f};
    Box<int64_t> revision{0};
    Box<Support::Date> lastSaved;
    Box<std::string> lastRevisedBy;
    Box<SpectrometerType> spectrometerType{SpectrometerType::unknown};
    Box<SensorType> sensorType{SensorType::unknown};
    Box<std::string> sensorIdentifier;
    Box<float> sensorResponseTime{2.0e-8f};
    Box<float> sensorGain{1.0e6f};
    Box<int64_t> dynodesNumber{0};
    Box<bool> isGainStage{true};
    Box<WaveformDefinition> gainStageWaveformDefinition;
    Box<SharedList<GainStageDefinition>> dynodesDefinition;
    Box<std::optional<std::string>> targetMaterial;
    Box<std::optional<int64_t>> impactTarget;
    Box<Support::Polarity> polarity{Support::Polarity::positive};
    Box<ReferenceTime> referenceTime{ReferenceTime::spectrum};
    Box<bool> hasTimeRange{false};
    Box<std::vector<double>> timeRange{std::vector<double>{0.0, 6.4e-6}};
    Box<bool> hasMassRange{false};
    Box<std::vector<double>> massRange{std::vector<double>{0.0, 500.0}};
    Box<StretchParameterType> stretchParameterType{StretchParameterType::fix};
    Box<double> stretchParameter{8.0e-7};
    Box<std::vector<double>> stretchParameterRange{std::vector<double>{0.0006, 0.000001}};
    Box<std::string> stretchParameterScript;
    Box<double> accelerationLength{0.0};
    Box<double> reflectronLength{0.0};
    Box<bool> needsSpiceData{false};
    Box<Spice::SpiceObject> spiceSC;
    Box<Spice::SpiceObject> spiceOrigin{Spice::SpiceObject(Spice::SpiceObject::saturn)};
    Box<bool> isArticulatable{false};
    Box<std::string> sensitiveAreaTable;
    Box<float> sensitiveArea{1.0f};
    Box<bool> needsLabData{false};
    Box<WaveformDefinition> spectrumDefinition;
    Box<bool> hasPreprocessedData{false};
    Box<bool> hasAdcNoise{false};
    Box<SharedList<float>> adcNoise;
    Box<SharedList<WaveformDefinition>> auxiliaryDefinitions;
    Box<SharedList<ElectrodeDefinition>> electrodeDefinitions;
    Box<Artefacts> artefacts;
    Box<std::optional<std::vector<Spice::SpiceItem>>> orbitObservables;
    Box<EventDataSource> eventDataSource{EventDataSource::scopeData};
    Box<std::optional<std::string>> notes;

    Support::UUID id() const { return uuid.read(); }

    // Overwrites every property with those of `other`, uuid included; the
    // artefacts become new objects. Nothing happens when `other` is this.
    void copyFrom(const Spectrometer& other);
    // A new definition with this one's values (same uuid, own artefacts).
    std::shared_ptr<Spectrometer> copy() const;

    // "Unknown 1"
    std::string familyAndVersion() const;
    size_t numberOfGainStages() const { return dynodesDefinition.read().size(); }
    bool hasMultipleGainStages() const { return numberOfGainStages() > 1; }
    bool hasAuxiliaryDefinitions() const { return !auxiliaryDefinitions.read().empty(); }
    bool hasElectrodeDefinitions() const { return !electrodeDefinitions.read().empty(); }
    bool hasArtefacts() const { return !artefacts.read().empty(); }
    bool hasOrbitObservables() const;
    std::optional<WaveformDefinition> auxiliaryDefinition(Waveforms::WaveformType type) const;
    std::optional<float> auxiliaryConversion(Waveforms::WaveformType type) const;
    std::optional<int64_t> electrodeIdentifier(ElectrodeType type) const;
    // The conversion table of a DN-signal spectrum (none for stored
    // amplitudes); throws the table load's ConversionTableError.
    std::optional<Waveforms::ConversionTable> spectrumConversionTable() const;
    // The fixed stretch parameter; none for a variable one; for a script what
    // `evaluate` gives (none without an evaluator).
    std::optional<double> effectiveStretchParameter(
        const std::function<std::optional<double>(const std::string& script)>& evaluate = nullptr) const;

    // ---- queries of the auxiliary channels (first definition of a channel) ----
    std::vector<AuxiliaryChannel> auxiliaryChannels() const;
    std::optional<WaveformDefinition> auxiliaryDefinition(AuxiliaryChannel channel) const;
    // The definition at the channel's position in the list.
    std::optional<WaveformDefinition> auxiliaryDefinitionAtPosition(AuxiliaryChannel channel) const;
    std::optional<std::string> channelName(AuxiliaryChannel channel) const; // the definition's name
    std::optional<std::string> shortName(AuxiliaryChannel channel) const;
    std::optional<std::string> symbol(AuxiliaryChannel channel) const;
    std::optional<std::string> unit(AuxiliaryChannel channel) const;
    std::optional<Waveforms::WaveformType> waveformType(AuxiliaryChannel channel) const;
    bool isTarget(AuxiliaryChannel channel) const;
    std::optional<AuxiliaryElectrodeType> electrodeType(AuxiliaryChannel channel) const;
    std::optional<SignalType> signalType(AuxiliaryChannel channel) const;
    SignalType signalTypeOrDefault(AuxiliaryChannel channel) const;
    bool isChargeCollection(AuxiliaryChannel channel) const;
    std::optional<double> transmission(AuxiliaryChannel channel) const;
    std::optional<double> gridToTargetDistance(AuxiliaryChannel channel) const;
    std::optional<double> conversion(AuxiliaryChannel channel) const;
    std::optional<Waveforms::RawDataSource> rawDataSource(AuxiliaryChannel channel) const;
    bool isReference(AuxiliaryChannel channel, bool alternateTarget) const;
    std::optional<double> scalingFactor(AuxiliaryChannel channel, bool alternateTarget) const;
    bool hasImpactChargeFeature(AuxiliaryChannel channel) const;
    bool impactChargeFeatureIsMaximumAmplitude(AuxiliaryChannel channel) const;
    bool hasMaximumAmplitudeImpactChargeFeature(AuxiliaryChannel channel) const;
    bool auxiliaryHasDustChargeFeature(AuxiliaryChannel channel) const;
    bool dustChargeIsGridFeatureAmplitude(AuxiliaryChannel channel) const;
    bool hasBulge(AuxiliaryChannel channel) const;
    bool hasGridSensor(AuxiliaryChannel channel) const;
    bool hasAnyGridSensor() const;
    bool hasWaveformModel(AuxiliaryChannel channel) const;
    std::optional<Waveforms::WaveformModel> waveformModel(AuxiliaryChannel channel) const;
    std::optional<Waveforms::WaveformModel::Parameters> waveformModelParameterInfo(AuxiliaryChannel channel) const;

    // The gains its gain stages offer (none for fewer than two stages).
    std::vector<Gain> availableGains() const { return Instruments::availableGains(numberOfGainStages()); }

    // The instrument record of the remote research database (see
    // Spectrometer+Remote.hpp); throws the encoder's error for a part that
    // cannot be written as JSON.
    using Content = HaldenModels::HaldenInstrumentDTO;
    HaldenModels::HaldenInstrumentDTO dto() const;
    Content content() const;
    static std::string_view contentName() { return "Instrument DTO"; }

    // Keyed form: 48 keys, absent optionals written as null.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Spectrometer> decode(const Support::Decoder& decoder);
};

std::vector<Gain> availableGains(const std::shared_ptr<const Spectrometer>& spectrometer);

// Deep copies of the module's shared definitions: a default instance, the
// overwriting of one instance with another's values, and a new independent
// instance holding the receiver's values.
template <typename T>
concept Copy = std::default_initializable<T> && requires(T& receiver, const T& source) {
    receiver.copyFrom(source);
    { source.copy() } -> std::same_as<std::shared_ptr<T>>;
};
static_assert(Copy<Spectrometer>);

} // namespace Instruments

template <>
struct Support::Coding<std::shared_ptr<Instruments::Spectrometer>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Instruments::Spectrometer>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<Instruments::Spectrometer> decode(const Decoder& decoder) {
        return Instruments::Spectrometer::decode(decoder);
    }
};

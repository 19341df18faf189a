/*
 * Converts waveform and gain-stage definitions into the flat records of the remote database and
 * reads such records back. Both writers start from commonRecord, which fills the raw-data fields
 * and a set of neutral values, then overwrite what their kind of record carries and set the flag
 * that marks the kind. The reader has a single path for all kinds and does not look at those
 * flags, so it relies on fallbacks for optional fields that a writer left out.
 */
#include "Instruments/definitions/WaveformDefinition+Remote.hpp"

#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/definitions/RemoteEnumerations.hpp"
#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Instruments {

namespace {

// Dates go out as milliseconds since 1970, so a reader of these texts has to use the same
// strategy. An encoder error is not caught here and ends the conversion of the whole record.
template <typename T>
std::string jsonText(const T& value) {
    Support::JSONEncoder encoder;
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(value);
}

// The neutral values from channel down to gridToTargetDistance stay as they are in time-of-flight
// and gain-stage records; only the auxiliary branch replaces them with the definition's own.
HaldenModels::HaldenWaveformDefinitionDTO commonRecord(const WaveformDefinition& d, const Support::UUID& instrumentID) {
    HaldenModels::HaldenWaveformDefinitionDTO r;
    r.instrumentID = instrumentID;
    r.rawDataSource = Remote::toRemote(d.rawDataSource);
    r.rawDataConversionMethod = Remote::toRemote(d.rawDataConversionMethod);
    // Widening float to double is exact, so the reader's narrowing restores the same float: 0.1f
    // is sent as about 0.100000001490116 and comes back as 0.1f.
    r.conversionFactor = double(d.conversion);
    r.conversionTable = d.conversionTable;
    r.channel = HaldenModels::AuxiliaryChannel::undefined;
    r.electrodeType = HaldenModels::ElectrodeType::electrode;
    r.signalType = HaldenModels::SignalType::collection;
    r.waveformModel = HaldenModels::WaveformModel::none;
    r.baselineTrendModel = HaldenModels::TrendingModel::none;
    r.gridToTargetDistance = 0;
    return r;
}

} // namespace

HaldenModels::HaldenWaveformDefinitionDTO waveformDefinitionRecord(const WaveformDefinition& d,
                                                                   const Support::UUID& instrumentID,
                                                                   bool isAuxiliary) {
    auto r = commonRecord(d, instrumentID);
    r.id = d.uuid;
    r.name = d.name;
    // A time-of-flight record ends in this branch. A field assigned after the return reaches
    // auxiliary records only, which is why hasBulge is set in both places.
    if (!isAuxiliary) {
        r.isTimeOfFlightWaveform = true;
        r.hasBulge = d.hasBulge;
        return r;
    }
    r.shortName = d.shortName;
    r.symbol = d.symbol;
    r.unit = d.unit;
    r.waveformType = Remote::toRemote(d.waveformType);
    r.channel = Remote::toRemote(d.channel);
    r.electrodeType = Remote::toRemote(d.electrodeType);
    r.signalType = Remote::toRemote(d.signalType);
    r.transmission = double(d.transmission);
    r.isAuxiliaryWaveform = true;
    r.hasImpactChargeFeature = d.hasImpactChargeFeature;
    r.impactChargeFeatureIsMaximumAmplitude = d.impactChargeFeatureIsMaximumAmplitude;
    r.hasDustChargeFeature = d.auxiliaryHasDustChargeFeature;
    r.dustChargeIsGridFeatureAmplitude = d.dustChargeIsGridFeatureAmplitude;
    // Without a sensor the field is left alone, and the reader takes an empty field to mean that
    // there is no sensor.
    if (d.gridSensorDefinition) r.gridSensorDefinition = jsonText(*d.gridSensorDefinition);
    r.gridToTargetDistance = d.gridToTargetDistance;
    r.hasBulge = d.hasBulge;
    r.isReference = d.isReference;
    r.isReferenceForAlternateTarget = d.isReferenceForAlternateTarget;
    r.scalingFactor = double(d.scalingFactor);
    r.waveformModel = Remote::toRemote(d.waveformModel);
    // Null entries are skipped and the order of the rest is kept, so the record can hold fewer
    // parameters than the definition.
    for (const auto& parameter : d.waveformModelParameterInfo)
        if (parameter) r.waveformModelParameterInfo.push_back(jsonText(parameter));
    r.baselineTrendModel = Remote::toRemote(d.baselineTrendModel);
    return r;
}

// Identity, name, gain and clipping come from the stage, while the unit and the raw-data settings
// come from the definition that the stages share.
HaldenModels::HaldenWaveformDefinitionDTO waveformDefinitionRecord(const GainStageDefinition& stage,
                                                                   const WaveformDefinition& d,
                                                                   const Support::UUID& instrumentID) {
    auto r = commonRecord(d, instrumentID);
    r.id = stage.uuid();
    r.name = std::string(Support::text(stage.waveformType));
    r.shortName = stage.identifier();
    // The symbol field carries the uuid text of the shared definition instead of a symbol, which
    // links the stage's record to that definition.
    r.symbol = d.uuid.uuidString();
    r.unit = d.unit;
    r.waveformType = Remote::toRemote(stage.waveformType);
    r.isGainStageWaveform = true;
    r.stageNumber = stage.nr;
    r.gain = double(stage.gain);
    r.offset = stage.offset;
    r.clippingAmplitude = double(stage.clippingAmplitude);
    return r;
}

WaveformDefinition waveformDefinition(const HaldenModels::HaldenWaveformDefinitionDTO& r) {
    Waveforms::WaveformModel::Parameters parameters;
    // This loop stands outside the try block below, so a decoding error in a parameter text
    // reaches the caller unchanged, while one in the grid-sensor text is turned into a
    // HaldenInstrumentError.
    for (const auto& text : r.waveformModelParameterInfo)
        if (auto parameter = NumericalMethods::ParameterInfo::fromJSON(text)) parameters.push_back(parameter);

    WaveformDefinition d;
    // A record without an id gets a new uuid, so reading it twice gives two definitions that do
    // not compare equal.
    d.uuid = r.id.value_or(Support::UUID());
    try {
        if (r.gridSensorDefinition) d.gridSensorDefinition = GridSensorDefinition::fromJSONString(r.gridSensorDefinition);
    } catch (const Support::DecodingError& error) {
        throw HaldenInstrumentError::failedJSONDecoding(gridSensorDecodingMessage(error));
    }
    d.waveformType = r.waveformType ? Remote::fromRemote(*r.waveformType) : Waveforms::WaveformType::undefined;
    d.channel = Remote::fromRemote(r.channel);
    d.name = r.name;
    d.shortName = r.shortName.value_or("");
    d.symbol = r.symbol.value_or("");
    d.unit = r.unit.value_or("");
    d.electrodeType = Remote::fromRemote(r.electrodeType);
    d.signalType = Remote::fromRemote(r.signalType);
    d.transmission = float(r.transmission.value_or(0.0));
    d.rawDataSource = Remote::fromRemote(r.rawDataSource);
    d.rawDataConversionMethod = Remote::fromRemote(r.rawDataConversionMethod);
    // The writers put neither fixedGainRecording, minimumNoise nor processingScript into a record.
    // The reader therefore sets all three to the values of a new definition: true, absent and
    // empty.
    d.fixedGainRecording = true;
    // A missing factor becomes 1, as does a missing scalingFactor below, matching the member
    // defaults; a missing transmission above becomes 0.
    d.conversion = float(r.conversionFactor.value_or(1.0));
    d.conversionTable = r.conversionTable;
    d.minimumNoise.reset();
    d.hasImpactChargeFeature = r.hasImpactChargeFeature.value_or(false);
    d.impactChargeFeatureIsMaximumAmplitude = r.impactChargeFeatureIsMaximumAmplitude.value_or(false);
    d.auxiliaryHasDustChargeFeature = r.hasDustChargeFeature.value_or(false);
    d.dustChargeIsGridFeatureAmplitude = r.dustChargeIsGridFeatureAmplitude.value_or(false);
    d.gridToTargetDistance = r.gridToTargetDistance;
    d.hasBulge = r.hasBulge.value_or(false);
    d.isReference = r.isReference.value_or(false);
    d.isReferenceForAlternateTarget = r.isReferenceForAlternateTarget.value_or(false);
    d.scalingFactor = float(r.scalingFactor.value_or(1.0));
    d.processingScript.clear();
    d.waveformModel = Remote::fromRemote(r.waveformModel);
    d.waveformModelParameterInfo = std::move(parameters);
    d.baselineTrendModel = Remote::fromRemote(r.baselineTrendModel);
    return d;
}

} // namespace Instruments

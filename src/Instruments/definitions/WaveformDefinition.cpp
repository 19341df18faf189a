/*
 * Implements copying, comparison, keyed coding and lookup of waveform definitions. Encoding writes
 * the current set of keys, while decoding also accepts keys of older stores: it reads the ordinary
 * fields first and then lets the old keys replace the grid sensor and the channel. The lookups
 * walk a caller's list in order and return a pointer into it, so the result lives only as long as
 * that list is neither changed nor destroyed.
 */
#include "Instruments/definitions/WaveformDefinition.hpp"

#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/formatting/CanonicalText.hpp"

namespace Instruments {

// Delegates to the ordinary copy constructor and then replaces the uuid if asked. Since equality
// includes the uuid, a copy with a fresh one does not compare equal to its source.
WaveformDefinition::WaveformDefinition(const WaveformDefinition& source, bool keepingUUID)
    : WaveformDefinition(source) {
    if (!keepingUUID) uuid = Support::UUID();
}

// An absent source gives an absent result, so callers can pass an optional definition on without
// testing it.
std::optional<WaveformDefinition> copy(const std::optional<WaveformDefinition>& source, bool keepingUUID) {
    if (!source) return std::nullopt;
    return WaveformDefinition(*source, keepingUUID);
}

GridSensorDefinition WaveformDefinition::legacyGridSensor(GridFeatureType featureType) const {
    GridDefinition grid(std::nullopt, "", meters(gridToTargetDistance), degrees(0), false, double(transmission));
    return GridSensorDefinition(std::nullopt, "", featureType, {grid});
}

// Lists every field by hand, so a new member has to be added here as well as in encode and decode.
// The uuid is part of the comparison, which keeps equal definitions on equal hashes. Numbers are
// compared exactly, without a tolerance, and a NaN in one of them makes a definition unequal even
// to itself.
bool operator==(const WaveformDefinition& a, const WaveformDefinition& b) {
    using Support::canonicallyEqual;
    return a.uuid == b.uuid && a.waveformType == b.waveformType && a.channel == b.channel &&
           canonicallyEqual(a.name, b.name) && canonicallyEqual(a.shortName, b.shortName) &&
           canonicallyEqual(a.symbol, b.symbol) && canonicallyEqual(a.unit, b.unit) &&
           a.electrodeType == b.electrodeType && a.signalType == b.signalType && a.transmission == b.transmission &&
           a.rawDataSource == b.rawDataSource && a.rawDataConversionMethod == b.rawDataConversionMethod &&
           a.fixedGainRecording == b.fixedGainRecording && a.conversion == b.conversion &&
           canonicallyEqual(a.conversionTable, b.conversionTable) && a.minimumNoise == b.minimumNoise &&
           a.hasImpactChargeFeature == b.hasImpactChargeFeature &&
           a.impactChargeFeatureIsMaximumAmplitude == b.impactChargeFeatureIsMaximumAmplitude &&
           a.auxiliaryHasDustChargeFeature == b.auxiliaryHasDustChargeFeature &&
           a.gridSensorDefinition == b.gridSensorDefinition &&
           a.dustChargeIsGridFeatureAmplitude == b.dustChargeIsGridFeatureAmplitude &&
           a.gridToTargetDistance == b.gridToTargetDistance && a.hasBulge == b.hasBulge &&
           a.isReference == b.isReference && a.isReferenceForAlternateTarget == b.isReferenceForAlternateTarget &&
           a.scalingFactor == b.scalingFactor && canonicallyEqual(a.processingScript, b.processingScript) &&
           a.waveformModel == b.waveformModel && a.waveformModelParameterInfo == b.waveformModelParameterInfo &&
           a.baselineTrendModel == b.baselineTrendModel;
}

// The key names are the stored format: renaming one here without teaching decode the old name
// makes existing stores unreadable or silently drops the value.
void WaveformDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("channel", channel);
    c.encode("waveformType", waveformType);
    c.encode("name", name);
    c.encode("shortName", shortName);
    c.encode("symbol", symbol);
    c.encode("unit", unit);
    c.encode("rawDataSource", rawDataSource);
    c.encode("rawDataConversionMethod", rawDataConversionMethod);
    c.encode("fixedGainRecording", fixedGainRecording);
    c.encode("conversion", conversion);
    c.encode("conversionTable", conversionTable);
    // An absent value goes through encodeOrNil, here and for the grid sensor; decode reads both
    // keys with decodeIfPresent and so accepts them without a value.
    c.encodeOrNil("minimumNoise", minimumNoise);
    c.encode("electrodeType", electrodeType);
    c.encode("signalType", signalType);
    c.encode("transmission", transmission);
    c.encode("hasImpactChargeFeature", hasImpactChargeFeature);
    c.encode("impactChargeFeatureIsMaximumAmplitude", impactChargeFeatureIsMaximumAmplitude);
    c.encode("auxiliaryHasDustChargeFeature", auxiliaryHasDustChargeFeature);
    c.encode("dustChargeIsGridFeatureAmplitude", dustChargeIsGridFeatureAmplitude);
    c.encodeOrNil("gridSensorDefinition", gridSensorDefinition);
    c.encode("gridToTargetDistance", gridToTargetDistance);
    c.encode("hasBulge", hasBulge);
    c.encode("isReference", isReference);
    c.encode("isReferenceForAlternateTarget", isReferenceForAlternateTarget);
    c.encode("scalingFactor", scalingFactor);
    c.encode("processingScript", processingScript);
    // The model has its own key because "waveformModel" holds the older compat form. Writing the
    // current form under the old name would send decode down the wrong branch.
    c.encode("waveformModelWithUser", waveformModel);
    c.encode("waveformModelParameterInfo", waveformModelParameterInfo);
    c.encode("baselineTrendModel", baselineTrendModel);
}

// Keys read with plain decode are required, and a missing one fails the whole definition. Those
// read with decodeIfPresent may be missing, in which case the member normally keeps its default.
WaveformDefinition WaveformDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    WaveformDefinition d;
    c.decodeIfPresent("uuid", d.uuid);
    // A missing channel becomes undefined and not the member default wf1, so that a store without
    // the key does not claim a real channel.
    d.channel = c.decodeIfPresent<AuxiliaryChannel>("channel").value_or(AuxiliaryChannel::undefined);
    c.decodeIfPresent("waveformType", d.waveformType);
    c.decode("name", d.name);
    c.decode("shortName", d.shortName);
    c.decode("symbol", d.symbol);
    c.decode("rawDataSource", d.rawDataSource);
    c.decodeIfPresent("rawDataConversionMethod", d.rawDataConversionMethod);
    c.decodeIfPresent("fixedGainRecording", d.fixedGainRecording);
    c.decode("conversion", d.conversion);
    c.decode("conversionTable", d.conversionTable);
    d.minimumNoise = c.decodeIfPresent<double>("minimumNoise");
    c.decode("electrodeType", d.electrodeType);
    c.decode("signalType", d.signalType);
    c.decode("transmission", d.transmission);
    c.decode("unit", d.unit);
    c.decode("hasImpactChargeFeature", d.hasImpactChargeFeature);
    c.decode("impactChargeFeatureIsMaximumAmplitude", d.impactChargeFeatureIsMaximumAmplitude);
    c.decode("auxiliaryHasDustChargeFeature", d.auxiliaryHasDustChargeFeature);
    d.gridSensorDefinition = c.decodeIfPresent<GridSensorDefinition>("gridSensorDefinition");
    c.decode("dustChargeIsGridFeatureAmplitude", d.dustChargeIsGridFeatureAmplitude);
    c.decode("gridToTargetDistance", d.gridToTargetDistance);
    c.decode("hasBulge", d.hasBulge);
    c.decode("isReference", d.isReference);
    c.decodeIfPresent("isReferenceForAlternateTarget", d.isReferenceForAlternateTarget);
    c.decode("scalingFactor", d.scalingFactor);
    c.decode("processingScript", d.processingScript);
    // The presence of the old key decides the form. A compat value with no current counterpart
    // becomes a default model instead of an error; without the old key, "waveformModelWithUser" is
    // required.
    if (c.contains("waveformModel")) {
        const auto compat = c.decode<Waveforms::WaveformModelCompat>("waveformModel");
        d.waveformModel = Waveforms::WaveformModel::fromCompat(compat).value_or(Waveforms::WaveformModel());
    } else {
        c.decode("waveformModelWithUser", d.waveformModel);
    }
    c.decode("waveformModelParameterInfo", d.waveformModelParameterInfo);
    c.decodeIfPresent("baselineTrendModel", d.baselineTrendModel);

    // The old grid keys come after the ordinary fields because legacyGridSensor uses the distance
    // and transmission decoded above. A feature other than none replaces a sensor read from
    // "gridSensorDefinition".
    if (const auto feature = c.decodeIfPresent<GridFeatureType>("gridFeatureType");
        feature && *feature != GridFeatureType::none)
        d.gridSensorDefinition = d.legacyGridSensor(*feature);
    // This flag is tested last and therefore wins: if a store holds both old grid keys and the
    // flag is true, the sensor ends up with the triangle feature.
    if (c.decodeIfPresent<bool>("auxiliaryHasGridFeature").value_or(false))
        d.gridSensorDefinition = d.legacyGridSensor(GridFeatureType::triangle);
    // An old "id" overrides whatever "channel" gave. It counts one lower than the number passed to
    // auxiliaryChannel, so id 0 looks up 1 and id 3 looks up 4; a number without a channel gives
    // undefined.
    if (const auto id = c.decodeIfPresent<int64_t>("id")) {
        // INT64_MAX is caught first because adding 1 to it would overflow a signed integer, which
        // is undefined behaviour.
        const auto raw = *id == INT64_MAX ? std::optional<AuxiliaryChannel>() : auxiliaryChannel(*id + 1);
        d.channel = raw.value_or(AuxiliaryChannel::undefined);
    }
    return d;
}

// If several definitions share the type, the earliest in the list is returned; null means that
// none has it.
const WaveformDefinition* firstWaveformDefinition(Waveforms::WaveformType type,
                                                  const std::vector<WaveformDefinition>& list) {
    for (const auto& d : list)
        if (d.waveformType == type) return &d;
    return nullptr;
}

// Definitions without a known channel all carry undefined, so a search for undefined finds the
// first of these.
const WaveformDefinition* firstWaveformDefinition(AuxiliaryChannel channel,
                                                  const std::vector<WaveformDefinition>& list) {
    for (const auto& d : list)
        if (d.channel == channel) return &d;
    return nullptr;
}

// The wanted text is prepared once, before the loop, and then matched against each short name. An
// empty list or no match gives null.
const WaveformDefinition* firstWaveformDefinitionWithShortName(std::string_view shortName,
                                                               const std::vector<WaveformDefinition>& list) {
    const Support::CanonicalText wanted(shortName);
    for (const auto& d : list)
        if (wanted.matches(d.shortName)) return &d;
    return nullptr;
}

} // namespace Instruments

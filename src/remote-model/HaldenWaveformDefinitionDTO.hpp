/*
 * Describes how one channel is measured, converted and modelled, as a plain aggregate whose
 * fields() list gives each member its key. The enumerations say which of the other members matter:
 * the conversion method, for instance, chooses between a factor and a table. Members with empty
 * braces start at the enumerator whose value is 0, which is not always the fallback named in the
 * enumeration's table, so set them explicitly when building a record.
 */
#pragma once
// The record of one waveform channel of an instrument in the remote research
// database: electrode, signal kind, raw-data conversion, gain stage, feature
// flags, grid sensor (JSON text) and fit models. The instrument record nests a
// list of them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/InstrumentEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/ModelEnumerations.hpp"

namespace HaldenModels {

struct HaldenWaveformDefinitionDTO {
    std::optional<Support::UUID> id;
    Support::UUID instrumentID;
    std::string name;
    std::optional<std::string> shortName;
    std::optional<std::string> symbol;
    std::optional<std::string> unit;
    // Being optional, it can be missing as well as hold WaveformType::undefined; code that looks
    // for an unknown role has to handle both.
    std::optional<WaveformType> waveformType;
    // Starts as wf1, the first enumerator, not as undefined; a definition without an auxiliary
    // channel must set undefined itself.
    AuxiliaryChannel channel{};
    ElectrodeType electrodeType{};
    SignalType signalType{};
    std::optional<double> transmission;
    // Starts as dnSignal, although the enumeration's table names waveform as its fallback.
    RawDataSource rawDataSource{};
    // Starts as none. The two members below belong to factor and table in turn, and the record
    // does not check that the chosen one is filled.
    RawDataConversionMethod rawDataConversionMethod{};
    std::optional<double> conversionFactor;
    // Unlike the factor, the table cannot be absent; having none is an empty string.
    std::string conversionTable;
    bool isTimeOfFlightWaveform = false;
    // The flag is separate from the optional stage values below, so a true flag does not guarantee
    // a stage number or a gain.
    bool isGainStageWaveform = false;
    std::optional<int64_t> stageNumber;
    // An unset gain is not a gain of 1, nor an unset offset an offset of 0; the reader has to
    // choose what absence means.
    std::optional<double> gain;
    std::optional<double> offset;
    std::optional<double> clippingAmplitude;
    bool isAuxiliaryWaveform = false;
    // From here on, several flags are optional and have a third state, unknown, which must not be
    // read as false by accident.
    std::optional<bool> hasImpactChargeFeature;
    std::optional<bool> impactChargeFeatureIsMaximumAmplitude;
    std::optional<bool> hasDustChargeFeature;
    std::optional<bool> dustChargeIsGridFeatureAmplitude;
    std::optional<std::string> gridSensorDefinition;
    // A plain double, so an unset distance and a real distance of 0 look the same; check for 0
    // before dividing by it.
    double gridToTargetDistance = 0;
    std::optional<bool> hasBulge;
    std::optional<bool> isReference;
    std::optional<bool> isReferenceForAlternateTarget;
    std::optional<double> scalingFactor;
    WaveformModel waveformModel{};
    // One list of texts for the model above; its length is not checked against the model.
    std::vector<std::string> waveformModelParameterInfo;
    TrendingModel baselineTrendModel{};
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenWaveformDefinitionDTO;
        // The keys are typed by hand and not derived from the members, so renaming a member leaves
        // the exchanged key as it was, and changing a key changes the record's format.
        return std::tuple(
            field("id", &R::id), field("instrumentID", &R::instrumentID), field("name", &R::name),
            field("shortName", &R::shortName), field("symbol", &R::symbol), field("unit", &R::unit),
            field("waveformType", &R::waveformType), field("channel", &R::channel),
            field("electrodeType", &R::electrodeType), field("signalType", &R::signalType),
            field("transmission", &R::transmission), field("rawDataSource", &R::rawDataSource),
            field("rawDataConversionMethod", &R::rawDataConversionMethod),
            field("conversionFactor", &R::conversionFactor), field("conversionTable", &R::conversionTable),
            field("isTimeOfFlightWaveform", &R::isTimeOfFlightWaveform),
            field("isGainStageWaveform", &R::isGainStageWaveform), field("stageNumber", &R::stageNumber),
            field("gain", &R::gain), field("offset", &R::offset), field("clippingAmplitude", &R::clippingAmplitude),
            field("isAuxiliaryWaveform", &R::isAuxiliaryWaveform),
            field("hasImpactChargeFeature", &R::hasImpactChargeFeature),
            field("impactChargeFeatureIsMaximumAmplitude", &R::impactChargeFeatureIsMaximumAmplitude),
            field("hasDustChargeFeature", &R::hasDustChargeFeature),
            field("dustChargeIsGridFeatureAmplitude", &R::dustChargeIsGridFeatureAmplitude),
            field("gridSensorDefinition", &R::gridSensorDefinition),
            field("gridToTargetDistance", &R::gridToTargetDistance), field("hasBulge", &R::hasBulge),
            field("isReference", &R::isReference),
            field("isReferenceForAlternateTarget", &R::isReferenceForAlternateTarget),
            field("scalingFactor", &R::scalingFactor), field("waveformModel", &R::waveformModel),
            field("waveformModelParameterInfo", &R::waveformModelParameterInfo),
            field("baselineTrendModel", &R::baselineTrendModel), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenWaveformDefinitionDTO>;

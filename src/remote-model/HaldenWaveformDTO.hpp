/*
 * Carries one waveform as a plain aggregate, from its sample blocks to the results derived from
 * them, and lists the key of each member in fields(). Many results are optional, so a waveform can
 * be stored before it has been analysed and filled in later. Quantities often come in two forms, a
 * double and an integer whose name ends in DN, and each form can be present without the other.
 */
#pragma once
// The record of one recorded waveform of an event in the remote research
// database: its sample blocks (bytes as given, compressed with `compression`),
// measured features and fit results. The record never compresses or reads its
// blocks; the waveform conversions do, with the payload codec.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/CompressionAlgorithm.hpp"
#include "remote-model/FlagSets.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/ModelEnumerations.hpp"

namespace HaldenModels {

struct HaldenWaveformDTO {
    std::optional<Support::UUID> id;
    // The event and the channel definition are referred to by UUID and are not nested here.
    // Neither is optional, so a default-constructed record still needs both assigned.
    Support::UUID eventID;
    Support::UUID definitionID;
    // Both times are lists of doubles, not single numbers, and either may be absent.
    std::optional<std::vector<double>> samplingTime;
    std::optional<std::vector<double>> startTime;
    // One setting describes the blocks below, so they must all be packed with the same algorithm;
    // changing it without repacking them makes the bytes unreadable.
    CompressionAlgorithm compression{};
    // The one block that is not optional: a record without samples has empty data here, while the
    // two other blocks can be missing altogether.
    Support::Data amplitudes;
    std::optional<Support::Data> amplitudesDN;
    std::optional<Support::Data> times;
    // Three states: true, false and not determined. Testing the optional itself asks whether a
    // value is present, not whether the waveform is clipped.
    std::optional<bool> isClipped;
    std::optional<bool> isInverted;
    std::optional<std::string> changedGain;
    std::optional<WaveformIssues> issues;
    std::optional<bool> isSelected;
    std::optional<double> riseTime;
    std::optional<double> maximumAmplitude;
    // The DN values are whole numbers, so a fractional result has to be rounded before it is
    // stored; the double beside it keeps the fraction.
    std::optional<int64_t> maximumAmplitudeDN;
    std::optional<double> maximumAmplitudeTime;
    std::optional<double> baseline;
    std::optional<double> rmsNoise;
    std::optional<int64_t> baselineDN;
    std::optional<int64_t> rmsNoiseDN;
    // The impact, grid and dust features share one pattern of amplitude, DN amplitude and time.
    // Each part is optional by itself, so having an amplitude does not prove that a time is there.
    std::optional<double> impactFeatureAmplitude;
    std::optional<int64_t> impactFeatureAmplitudeDN;
    std::optional<double> impactFeatureTime;
    std::optional<double> gridFeatureAmplitude;
    std::optional<int64_t> gridFeatureAmplitudeDN;
    std::optional<double> gridFeatureTime;
    // The grid feature alone also has named parameters; the map keeps them sorted by name and
    // holds one value for each name.
    std::optional<std::map<std::string, double>> gridFeatureParameters;
    std::optional<double> dustFeatureAmplitude;
    std::optional<int64_t> dustFeatureAmplitudeDN;
    std::optional<double> dustFeatureTime;
    // The model is always present and starts at the enumerator with value 0, while its parameters
    // may be absent, so a model being named does not mean that a fit was stored.
    TrendingModel baselineTrendModel{};
    std::optional<std::vector<double>> baselineTrendModelParameters;
    WaveformModel fitModel{};
    // Parameters and uncertainties are matched by position, but their lengths are not checked
    // here; compare the sizes before walking both.
    std::optional<std::vector<double>> fitParameters;
    std::optional<std::vector<double>> fitParameterUncertainties;
    std::optional<double> fitChi2;
    std::optional<std::string> fitParametersInfo;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenWaveformDTO;
        // Key and member are paired by hand, and many members share a type, so a swapped pair such
        // as baseline and rmsNoise would compile and exchange the values without an error.
        return std::tuple(
            field("id", &R::id), field("eventID", &R::eventID), field("definitionID", &R::definitionID),
            field("samplingTime", &R::samplingTime), field("startTime", &R::startTime),
            field("compression", &R::compression), field("amplitudes", &R::amplitudes),
            field("amplitudesDN", &R::amplitudesDN), field("times", &R::times), field("isClipped", &R::isClipped),
            field("isInverted", &R::isInverted), field("changedGain", &R::changedGain), field("issues", &R::issues),
            field("isSelected", &R::isSelected), field("riseTime", &R::riseTime),
            field("maximumAmplitude", &R::maximumAmplitude), field("maximumAmplitudeDN", &R::maximumAmplitudeDN),
            field("maximumAmplitudeTime", &R::maximumAmplitudeTime), field("baseline", &R::baseline),
            field("rmsNoise", &R::rmsNoise), field("baselineDN", &R::baselineDN), field("rmsNoiseDN", &R::rmsNoiseDN),
            field("impactFeatureAmplitude", &R::impactFeatureAmplitude),
            field("impactFeatureAmplitudeDN", &R::impactFeatureAmplitudeDN),
            field("impactFeatureTime", &R::impactFeatureTime), field("gridFeatureAmplitude", &R::gridFeatureAmplitude),
            field("gridFeatureAmplitudeDN", &R::gridFeatureAmplitudeDN), field("gridFeatureTime", &R::gridFeatureTime),
            field("gridFeatureParameters", &R::gridFeatureParameters),
            field("dustFeatureAmplitude", &R::dustFeatureAmplitude),
            field("dustFeatureAmplitudeDN", &R::dustFeatureAmplitudeDN), field("dustFeatureTime", &R::dustFeatureTime),
            field("baselineTrendModel", &R::baselineTrendModel),
            field("baselineTrendModelParameters", &R::baselineTrendModelParameters), field("fitModel", &R::fitModel),
            field("fitParameters", &R::fitParameters),
            field("fitParameterUncertainties", &R::fitParameterUncertainties), field("fitChi2", &R::fitChi2),
            field("fitParametersInfo", &R::fitParametersInfo), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenWaveformDTO>;

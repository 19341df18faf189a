#pragma once
// A Tavo processed event as the science-catalog extractor publishes it: the
// catalog record in physical units (means, maxima, indices and times
// derived from the raw fields). Each coding key has an integer value as well
// as its name; the name is what the coded form writes. Written, never read.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/processed/ProcessedEventContent.hpp"
#include "Shardmill/processed/TavoProcessedEvent.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct TavoProcessedEventContent : ProcessedEventContent {
    InstrumentType instrument = InstrumentType::tavo;
    Support::UUID id = Support::UUID::nil();
    int64_t eventNumber = 0;
    bool fullEvent = false;
    int64_t category = 0;
    int64_t lowResTimeStamp = 0;
    int64_t reconstructedTimeStamp = 0;
    double instrumentTime = 0;
    bool isTofClipped = false;
    int64_t tofMean = 0;
    int64_t tofS2N = 0;
    int64_t peakCount = 0;
    int64_t tofPeak1Amplitude = 0;
    int64_t tofPeak1Index = 0;
    double tofPeak1Time = 0;
    int64_t tofPeak2RelativeAmplitude = 0;
    int64_t tofPeak2Index = 0;
    double tofPeak2Time = 0;
    int64_t tofPeak3RelativeAmplitude = 0;
    int64_t tofPeak3Index = 0;
    double tofPeak3Time = 0;
    int64_t tofPeak4RelativeAmplitude = 0;
    int64_t tofPeak4Index = 0;
    double tofPeak4Time = 0;
    int64_t tofPeak5RelativeAmplitude = 0;
    int64_t tofPeak5Index = 0;
    double tofPeak5Time = 0;
    bool isQIClipped = false;
    int64_t qiMean = 0;
    int64_t qiMaximumAmplitude = 0;
    int64_t qiMaximumAmplitudeIndex = 0;
    double qiMaximumAmplitudeTime = 0;
    int64_t qiImpactIndex = 0;
    double qiImpactTime = 0;
    int64_t qiS2N = 0;
    bool isQTClipped = false;
    int64_t qtMean = 0;
    int64_t qtMaximumAmplitude = 0;
    int64_t qtMaximumAmplitudeIndex = 0;
    double qtMaximumAmplitudeTime = 0;
    int64_t qtImpactIndex = 0;
    double qtImpactTime = 0;
    int64_t qtS2N = 0;
    bool isQVClipped = false;
    int64_t qvMean = 0;
    int64_t qvMaximumAmplitude = 0;
    int64_t qvMaximumAmplitudeIndex = 0;
    double qvMaximumAmplitudeTime = 0;
    int64_t qvS2N = 0;

    TavoProcessedEventContent() = default;
    explicit TavoProcessedEventContent(const TavoProcessedEvent& event);

    // The coding keys with their integer values, in declaration order (the
    // integer 13 names no key).
    static const std::array<std::pair<std::string_view, int64_t>, 49>& codingKeys();
    static std::optional<std::string_view> codingKey(int64_t intValue);

    InstrumentType instrumentType() const override { return instrument; }
    Support::UUID identifier() const override { return id; }
    void encode(Support::Encoder& encoder) const override;
};

} // namespace Shardmill

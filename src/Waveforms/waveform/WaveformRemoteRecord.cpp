/*
 * Converts a waveform into the transfer record of the remote database. A shared helper fills
 * identifiers, timing, measured features, trend and fit results, and the summary is that record
 * alone. The full record first packs the sample vectors into bytes and compresses them, then calls
 * the same helper and attaches the blocks. Packing comes before compression, so the algorithm sees
 * plain bytes with a fixed layout.
 */
#include "Waveforms/waveform/WaveformRemoteRecord.hpp"

#include <bit>
#include <cmath>

#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Waveforms/waveform/ChangedGainContainer.hpp"
#include "remote-model/PayloadCodec.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

using F = Waveform::WaveformFeature;

// Writes the values back to back, least significant byte first, whatever the byte order of the
// machine. A 16-bit 0x1234 becomes the bytes 34 12. Elements must be 2, 4 or 8 bytes wide.
template <typename T>
Support::Data packed(const std::vector<T>& values) {
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    Support::Data data;
    data.resize(values.size() * sizeof(T));
    for (size_t i = 0; i < values.size(); ++i) {
        // Copies the bit pattern rather than converting the number, so floats keep their exact
        // representation, NaN included.
        const Bits bits = std::bit_cast<Bits>(values[i]);
        for (size_t b = 0; b < sizeof(T); ++b) data[i * sizeof(T) + b] = uint8_t(bits >> (8 * b));
    }
    return data;
}

// A DN value: rounded, halves away from zero; absent when not finite or outside 64 bits.
std::optional<int64_t> dnValue(bool dnSource, std::optional<double> value) {
    if (!dnSource || !value || !std::isfinite(*value)) return std::nullopt;
    const double r = std::round(*value);
    // The limits are -2^63, which still fits, and 2^63, which does not. Both are exact as doubles,
    // and the test has to precede the cast because converting an out-of-range double is undefined.
    if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18) return std::nullopt;
    return int64_t(r);
}

// A pair holds the time at index 0 and the amplitude at index 1. An absent pair gives an absent
// value, so a missing feature leaves its record fields empty.
std::optional<double> amplitudeOf(const std::optional<Waveform::Pair>& pair) {
    return pair ? std::optional<double>((*pair)[1]) : std::nullopt;
}
std::optional<double> timeOf(const std::optional<Waveform::Pair>& pair) {
    return pair ? std::optional<double>((*pair)[0]) : std::nullopt;
}

// Fills everything except the sample blocks and the compression, which the two callers set.
// Physical values come from the waveform's own methods, and the DN counterparts from its raw
// values.
HaldenModels::HaldenWaveformDTO record(const Waveform& w, const Support::UUID& eventID,
                                       const Support::UUID& definitionID) {
    const auto v = w.values();
    // Raw values count as DN only when the raw source is the DN signal; for other sources every DN
    // field below stays absent.
    const bool dn = v.rawDataSource == RawDataSource::dnSignal;
    HaldenModels::HaldenWaveformDTO r;
    r.id = v.uuid;
    r.eventID = eventID;
    r.definitionID = definitionID;
    r.samplingTime = w.dt();
    r.startTime = w.t0();
    r.isClipped = v.issues.contains(WaveformIssues::clipped);
    r.isInverted = v.isInverted;
    // The gain switch details are encoded as JSON only for a waveform with changed gain. A missing
    // stagnation flag is written as false.
    if (v.changedGain) {
        ChangedGainContainer gain;
        gain.qorGainSwitchTimes = w.qorGainSwitchTimes();
        gain.qorGainSwitchIndices = w.featureIndices(F::qorGainSwitchIndices);
        gain.qorStagnatedSwitch = w.featureFlag(F::qorStagnatedSwitch).value_or(false);
        r.changedGain = Support::JSONEncoder().encode(gain);
    }
    // The flags cross to the remote type by raw value, so the bit positions of both types have to
    // agree.
    r.issues = HaldenModels::WaveformIssues(v.issues.rawValue());
    r.isSelected = v.isSelected;
    r.riseTime = w.riseTime();
    const auto maximum = w.physicalMaximumAmplitude();
    r.maximumAmplitude = amplitudeOf(maximum);
    r.maximumAmplitudeTime = timeOf(maximum);
    r.maximumAmplitudeDN = dnValue(dn, amplitudeOf(w.rawMaximumAmplitude()));
    r.baseline = double(w.physicalBaseline());
    r.baselineDN = dnValue(dn, v.baseLine);
    r.rmsNoise = double(w.physicalRmsNoise());
    r.rmsNoiseDN = dnValue(dn, v.rmsNoise);
    const auto impact = w.physicalImpactValue();
    r.impactFeatureAmplitude = amplitudeOf(impact);
    r.impactFeatureTime = timeOf(impact);
    r.impactFeatureAmplitudeDN = dnValue(dn, amplitudeOf(w.rawImpactValue()));
    const auto grid = w.physicalGridValue();
    r.gridFeatureAmplitude = amplitudeOf(grid);
    r.gridFeatureTime = timeOf(grid);
    r.gridFeatureAmplitudeDN = dnValue(dn, amplitudeOf(w.rawGridValue()));
    r.gridFeatureParameters = v.gridFeatureParameters;
    const auto dust = w.physicalDustValue();
    r.dustFeatureAmplitude = amplitudeOf(dust);
    r.dustFeatureTime = timeOf(dust);
    r.dustFeatureAmplitudeDN = dnValue(dn, amplitudeOf(w.rawDustValue()));
    // The trend model is matched by raw number while the fit model below is matched by case name.
    // A value the remote enumeration lacks becomes none instead of failing.
    r.baselineTrendModel = Support::fromRaw<HaldenModels::TrendingModel>(int8_t(Support::rawValue(v.trendingModel)))
                               .value_or(HaldenModels::TrendingModel::none);
    if (v.trendingModelParameters)
        r.baselineTrendModelParameters =
            std::vector<double>(v.trendingModelParameters->begin(), v.trendingModelParameters->end());
    r.fitModel = Support::fromText<HaldenModels::WaveformModel>(v.fitModel.caseName())
                     .value_or(HaldenModels::WaveformModel::none);
    // Parameters, uncertainties and chi² are sent only for a fitted waveform; the model itself is
    // set above in either case.
    if (v.isFitted) {
        r.fitParameters = v.fitParameters;
        r.fitParameterUncertainties = v.fitParameterUncertainties;
        r.fitChi2 = v.fitChi2;
    }
    if (v.fitParametersInfo) {
        Support::JSONEncoder encoder;
        // Dates in this JSON are milliseconds since 1970. The setting belongs to this encoder and
        // does not affect the gain encoder above.
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
        r.fitParametersInfo = encoder.encode(*v.fitParametersInfo);
    }
    return r;
}

} // namespace

Support::Data compressWaveformData(const Support::Data& data, HaldenModels::CompressionAlgorithm algorithm) {
    // Without compression the data returns before the codec is called.
    if (algorithm == HaldenModels::CompressionAlgorithm::none) return data;
    try {
        return HaldenModels::compress(algorithm, data);
    } catch (const std::exception& error) {
        // Any standard exception is replaced by one error type, with the original message kept at
        // its end.
        throw HaldenWaveformError::waveformCompressionFailed(std::string(HaldenModels::description(algorithm)) +
                                                             " applied to Data(" + std::to_string(data.size()) +
                                                             " bytes) caused error: " + error.what());
    }
}

HaldenModels::HaldenWaveformDTO remoteRecord(const Waveform& waveform, const Support::UUID& eventID,
                                             const Support::UUID& definitionID, std::optional<float> factor,
                                             HaldenModels::CompressionAlgorithm compression) {
    // A waveform without physical amplitudes yields an empty block, not an absent one.
    const auto amplitudes = waveform.physicalAmplitudes(std::nullopt, factor).value_or(std::vector<float>{});
    auto blocks = compressWaveformData(packed(amplitudes), compression);
    std::optional<Support::Data> dnBlock;
    // Stays absent when there are no DN samples, unlike the amplitude block.
    if (const auto dn = waveform.amplitudeDN()) dnBlock = compressWaveformData(packed(*dn), compression);
    std::optional<Support::Data> timesBlock;
    // Equidistant waveforms need no time block, because the record's start times and sampling
    // times describe them.
    if (!waveform.isEquidistant()) timesBlock = compressWaveformData(packed(waveform.times()), compression);
    auto r = record(waveform, eventID, definitionID);
    // The record names the algorithm that was applied to all of its blocks.
    r.compression = compression;
    r.amplitudes = std::move(blocks);
    r.amplitudesDN = std::move(dnBlock);
    r.times = std::move(timesBlock);
    return r;
}

HaldenModels::HaldenWaveformDTO remoteSummary(const Waveform& waveform, const Support::UUID& eventID,
                                              const Support::UUID& definitionID) {
    auto r = record(waveform, eventID, definitionID);
    r.compression = HaldenModels::CompressionAlgorithm::none;
    return r;
}

} // namespace Waveforms

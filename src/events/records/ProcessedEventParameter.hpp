/*
 * Ties each event parameter to a fixed number and a text name. The enumeration gives the names
 * used in code, the table after it pairs each one with its raw value, and the hash is built on
 * that raw value so that the parameters can be keys of an unordered map, as in ProcessedEvent. The
 * table and the hash are template specialisations and must be seen before the first use that needs
 * them, so they stand in the same header as the enumeration.
 */
#pragma once
// The numbered parameters of an instrument-processed event: statistics of the
// three charge channels (qi, qt, qv) and of the time-of-flight channel,
// characteristic points, peaks, time stamps and flags. Declared in the
// instrument's order; what is stored is the raw value (0 to 72, every value
// once), and equality and hashing go by it. Keyed coding: the bare raw value,
// an unknown one is data corrupted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Events {

// No enumerator has an explicit value, so a cast to an integer gives the position in this list and
// not the raw value: isFullEvent is at position 1 but its raw value is 60. Use Support::rawValue()
// and Support::fromRaw() to convert.
enum class ProcessedEventParameter {
    category, isFullEvent, eventNumber, eventTime, lowResTimeStamp, reconstructedTimeStamp, lspost, lspre,
    qiMaximumAmplitude, qi90PercentAmplitude, qi10PercentAmplitude, isQIClipped, qiDelta, qiMean, qiVariance,
    // ProcessedEvent::snr2() does not read qisnr2 or its qt and qv counterparts; it computes the
    // ratio from maximum, mean and variance.
    qisnr2, qiS2N, qiImpactIndex, qiImpactTime, qiMaximumAmplitudeIndex, qiMaximumAmplitudeTime,
    qiTimeAt90PercentAmplitude, qiTimeAt10PercentAmplitude, qtMaximumAmplitude, qt90PercentAmplitude,
    qt10PercentAmplitude, isQTClipped, qtDelta, qtMean, qtVariance, qtsnr2, qtS2N, qtImpactIndex, qtImpactTime,
    qtMaximumAmplitudeIndex, qtMaximumAmplitudeTime, qtTimeAt90PercentAmplitude, qtTimeAt10PercentAmplitude,
    // The qv channel has no impact, 10 % or 90 % parameters, so its key group leaves those lists
    // empty.
    qvMaximumAmplitude, isQVClipped, qvDelta, qvMean, qvVariance, qvsnr2, qvS2N, qvMaximumAmplitudeIndex,
    qvMaximumAmplitudeTime, rawData, isTofClipped, tofDelta, tofMean, tofVariance, peakCount, tofpost, tofpre,
    // Each peak is spread over three separate parameters, index, time and amplitude, which
    // ProcessedEvent gathers again by peak number.
    tofsnr2, tofS2N, tofPeak1Index, tofPeak2Index, tofPeak3Index, tofPeak4Index, tofPeak5Index, tofPeak1Time,
    tofPeak2Time, tofPeak3Time, tofPeak4Time, tofPeak5Time, tofPeak1Amplitude, tofPeak2Amplitude,
    // Unlike the measurements before it, the last one holds the raw value of a waveform type and
    // decides which time-of-flight gain the tof parameters belong to.
    tofPeak3Amplitude, tofPeak4Amplitude, tofPeak5Amplitude, processedTofWaveform
};

} // namespace Events

// Written outside namespace Events because a specialisation of a Support template has to be
// declared in a namespace that encloses Support, here the global one.
template <>
struct Support::EnumTable<Events::ProcessedEventParameter> {
    using P = Events::ProcessedEventParameter;
    static constexpr std::string_view name = "ProcessedEventParameter";
    // Rows follow the order of the enumerators, which is why the raw values jump. Those numbers
    // are what encoded data contains, so changing one would make existing data mean another
    // parameter. Values 0 to 72 are all taken: a new parameter needs an enumerator, a row with an
    // unused number such as 73, and an array size raised to 74.
    static constexpr std::array<EnumEntry<P, int64_t>, 73> entries{{
        {P::category, 0, "category"},
        {P::isFullEvent, 60, "isFullEvent"},
        {P::eventNumber, 1, "eventNumber"},
        {P::eventTime, 2, "eventTime"},
        {P::lowResTimeStamp, 59, "lowResTimeStamp"},
        {P::reconstructedTimeStamp, 72, "reconstructedTimeStamp"},
        {P::lspost, 3, "lspost"},
        {P::lspre, 4, "lspre"},
        {P::qiMaximumAmplitude, 5, "qiMaximumAmplitude"},
        {P::qi90PercentAmplitude, 6, "qi90PercentAmplitude"},
        {P::qi10PercentAmplitude, 7, "qi10PercentAmplitude"},
        {P::isQIClipped, 8, "isQIClipped"},
        {P::qiDelta, 9, "qiDelta"},
        {P::qiMean, 10, "qiMean"},
        {P::qiVariance, 47, "qiVariance"},
        {P::qisnr2, 11, "qisnr2"},
        {P::qiS2N, 55, "qiS2N"},
        {P::qiImpactIndex, 12, "qiImpactIndex"},
        {P::qiImpactTime, 61, "qiImpactTime"},
        {P::qiMaximumAmplitudeIndex, 13, "qiMaximumAmplitudeIndex"},
        {P::qiMaximumAmplitudeTime, 62, "qiMaximumAmplitudeTime"},
        {P::qiTimeAt90PercentAmplitude, 14, "qiTimeAt90PercentAmplitude"},
        {P::qiTimeAt10PercentAmplitude, 15, "qiTimeAt10PercentAmplitude"},
        {P::qtMaximumAmplitude, 16, "qtMaximumAmplitude"},
        {P::qt90PercentAmplitude, 17, "qt90PercentAmplitude"},
        {P::qt10PercentAmplitude, 18, "qt10PercentAmplitude"},
        {P::isQTClipped, 19, "isQTClipped"},
        {P::qtDelta, 20, "qtDelta"},
        {P::qtMean, 21, "qtMean"},
        {P::qtVariance, 48, "qtVariance"},
        {P::qtsnr2, 22, "qtsnr2"},
        {P::qtS2N, 56, "qtS2N"},
        {P::qtImpactIndex, 23, "qtImpactIndex"},
        {P::qtImpactTime, 63, "qtImpactTime"},
        {P::qtMaximumAmplitudeIndex, 24, "qtMaximumAmplitudeIndex"},
        {P::qtMaximumAmplitudeTime, 64, "qtMaximumAmplitudeTime"},
        {P::qtTimeAt90PercentAmplitude, 25, "qtTimeAt90PercentAmplitude"},
        {P::qtTimeAt10PercentAmplitude, 26, "qtTimeAt10PercentAmplitude"},
        {P::qvMaximumAmplitude, 27, "qvMaximumAmplitude"},
        {P::isQVClipped, 28, "isQVClipped"},
        {P::qvDelta, 29, "qvDelta"},
        {P::qvMean, 30, "qvMean"},
        {P::qvVariance, 49, "qvVariance"},
        {P::qvsnr2, 31, "qvsnr2"},
        {P::qvS2N, 57, "qvS2N"},
        {P::qvMaximumAmplitudeIndex, 32, "qvMaximumAmplitudeIndex"},
        {P::qvMaximumAmplitudeTime, 65, "qvMaximumAmplitudeTime"},
        {P::rawData, 33, "rawData"},
        {P::isTofClipped, 37, "isTofClipped"},
        {P::tofDelta, 38, "tofDelta"},
        {P::tofMean, 39, "tofMean"},
        {P::tofVariance, 50, "tofVariance"},
        {P::peakCount, 40, "peakCount"},
        {P::tofpost, 41, "tofpost"},
        {P::tofpre, 42, "tofpre"},
        {P::tofsnr2, 43, "tofsnr2"},
        {P::tofS2N, 58, "tofS2N"},
        {P::tofPeak1Index, 44, "tofPeak1Index"},
        {P::tofPeak2Index, 45, "tofPeak2Index"},
        {P::tofPeak3Index, 46, "tofPeak3Index"},
        {P::tofPeak4Index, 51, "tofPeak4Index"},
        {P::tofPeak5Index, 52, "tofPeak5Index"},
        {P::tofPeak1Time, 66, "tofPeak1Time"},
        {P::tofPeak2Time, 67, "tofPeak2Time"},
        {P::tofPeak3Time, 68, "tofPeak3Time"},
        {P::tofPeak4Time, 69, "tofPeak4Time"},
        {P::tofPeak5Time, 70, "tofPeak5Time"},
        {P::tofPeak1Amplitude, 34, "tofPeak1Amplitude"},
        {P::tofPeak2Amplitude, 35, "tofPeak2Amplitude"},
        {P::tofPeak3Amplitude, 36, "tofPeak3Amplitude"},
        {P::tofPeak4Amplitude, 53, "tofPeak4Amplitude"},
        {P::tofPeak5Amplitude, 54, "tofPeak5Amplitude"},
        {P::processedTofWaveform, 71, "processedTofWaveform"},
    }};
};

// Hashes the raw value.
template <>
struct std::hash<Events::ProcessedEventParameter> {
    // Equal keys must have equal hashes, and this holds because each enumerator has exactly one
    // raw value. As the operator is noexcept, an exception from the raw value lookup would end the
    // program, so every enumerator should keep its row in the table.
    size_t operator()(Events::ProcessedEventParameter parameter) const noexcept {
        return std::hash<int64_t>()(Support::rawValue(parameter));
    }
};

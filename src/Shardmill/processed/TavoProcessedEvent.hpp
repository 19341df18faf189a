#pragma once
// One record of a Tavo science catalog: the instrument's on-board summary of
// an impact (category, coarse time stamp and, for fully processed events,
// the time-of-flight mean, clipping, signal-to-noise and up to five peaks,
// and mean, maximum and timing of the three charge channels QI, QT, QV), in
// the instrument's raw units, with its derived physical values and a
// deterministic identifier. The catalog reader builds one per catalog item
// (full events below the packet's noise category, noise events from it on);
// a third road builds one from a dictionary of parameter names and texts.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Shardmill/processed/ProcessedEvent.hpp"
#include "Shardmill/processed/ProcessedEventValue.hpp"
#include "Shardmill/processed/TavoProcessedEventParameter.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct TavoProcessedEvent {
    using ProcessedEventParameter = TavoProcessedEventParameter;
    using Parameters = std::map<TavoProcessedEventParameter, ProcessedEventValue>;

    // The fields of a fully processed catalog item, in the instrument's order.
    struct FullEventItem {
        uint32_t category = 0;
        uint16_t lowResTimeStamp = 0;
        int64_t timeOffset = 0;  // seconds added to the 6-bit coarse seconds
        int64_t eventNumber = 0;
        bool isTofClipped = false;
        int32_t rawTofMean = 0;
        uint32_t tofS2N = 0, peakCount = 0, rawTofPeak1Amplitude = 0, rawTofPeak1Index = 0;
        uint32_t tofPeak2RelativeAmplitude = 0, rawTofPeak2Index = 0;
        uint32_t tofPeak3RelativeAmplitude = 0, rawTofPeak3Index = 0;
        uint32_t tofPeak4RelativeAmplitude = 0, rawTofPeak4Index = 0;
        uint32_t tofPeak5RelativeAmplitude = 0, rawTofPeak5Index = 0;
        bool isQIClipped = false;
        int32_t rawQiMean = 0;
        uint32_t rawQiMaximumAmplitude = 0, rawQiMaximumAmplitudeIndex = 0;
        int32_t qiImpactIndex = 0;
        uint32_t qiS2N = 0;
        bool isQTClipped = false;
        int32_t rawQtMean = 0;
        uint32_t rawQtMaximumAmplitude = 0, rawQtMaximumAmplitudeIndex = 0;
        int32_t qtImpactIndex = 0;
        uint32_t qtS2N = 0;
        bool isQVClipped = false;
        int32_t rawQvMean = 0;
        uint32_t rawQvMaximumAmplitude = 0, rawQvMaximumAmplitudeIndex = 0;
        uint32_t qvS2N = 0;
    };

    Support::UUID id = Support::UUID::nil();
    int64_t eventTime = 0;
    int64_t eventNumber = 0;
    bool fullEvent = false;
    int64_t category = 0;
    uint16_t lowResTimeStamp = 0;
    int64_t reconstructedTimeStamp = 0;
    bool isTofClipped = false;
    int32_t rawTofMean = 0;
    uint32_t tofS2N = 0;
    uint32_t peakCount = 0;
    uint32_t rawTofPeak1Amplitude = 0;
    uint32_t rawTofPeak1Index = 0;
    uint32_t tofPeak2RelativeAmplitude = 0;
    uint32_t rawTofPeak2Index = 0;
    uint32_t tofPeak3RelativeAmplitude = 0;
    uint32_t rawTofPeak3Index = 0;
    uint32_t tofPeak4RelativeAmplitude = 0;
    uint32_t rawTofPeak4Index = 0;
    uint32_t tofPeak5RelativeAmplitude = 0;
    uint32_t rawTofPeak5Index = 0;
    bool isQIClipped = false;
    int32_t rawQiMean = 0;
    uint32_t rawQiMaximumAmplitude = 0;
    uint32_t rawQiMaximumAmplitudeIndex = 0;
    int64_t qiImpactIndex = 0;
    int64_t qiS2N = 0;
    bool isQTClipped = false;
    int32_t rawQtMean = 0;
    uint32_t rawQtMaximumAmplitude = 0;
    uint32_t rawQtMaximumAmplitudeIndex = 0;
    int64_t qtImpactIndex = 0;
    int64_t qtS2N = 0;
    bool isQVClipped = false;
    int32_t rawQvMean = 0;
    uint32_t rawQvMaximumAmplitude = 0;
    uint32_t rawQvMaximumAmplitudeIndex = 0;
    int64_t qvS2N = 0;
    Parameters parameters;

    // A fully processed catalog item.
    static TavoProcessedEvent full(const FullEventItem& item);
    // A noise event: only category, time and the two charge maxima are
    // measured; the means take their neutral raw values (512 and 2048).
    static TavoProcessedEvent noise(uint32_t category, uint16_t lowResTimeStamp, int64_t timeOffset,
                                    int64_t eventNumber, uint32_t rawQiMaximumAmplitude,
                                    uint32_t rawQtMaximumAmplitude);
    // An event from a parameter dictionary. Its identifier uses the
    // parameters' rawData array when it holds at least three integers and
    // the first is not negative, else the array 1992, 97412, 6667.
    TavoProcessedEvent(int64_t eventTime, int64_t eventNumber, Parameters parameters);
    TavoProcessedEvent() = default;

    // An event from key-name and value texts (see `parse`); none when the
    // texts lack an event time or an event number.
    static std::optional<TavoProcessedEvent> fromDictionary(
        std::span<const std::pair<std::string, std::string>> dictionary);
    static std::optional<TavoProcessedEvent> fromDictionary(const std::map<std::string, std::string>& dictionary);

    // Reads the entries in order: key names match without regard to letter
    // case (a later entry replaces an earlier one of the same key), rawData
    // must be a JSON array of integers, every other value an integer text.
    // Unusable entries are skipped. Yields the event time, the event number
    // and the remaining parameters, or none without both.
    struct Parsed {
        int64_t eventTime;
        int64_t eventNumber;
        Parameters parameters;
    };
    static std::optional<Parsed> parse(std::span<const std::pair<std::string, std::string>> dictionary);

    // An integer text: decimal, or hexadecimal after a lower-case "0x", with
    // one optional sign (after the "0x"); nothing else, within 64 bits.
    static std::optional<int64_t> integerValue(std::string_view text);

    // The identifier: bytes 0-3 from a[1], 4-5 the event number, 6-7 the
    // time value, 8-9 a[2], 10-15 a[0], each least significant byte first.
    // `a` needs at least three elements.
    static Support::UUID makeUUID(int64_t time, int64_t eventNumber, std::span<const int64_t> a);

    // Derived values.
    double instrumentTime() const;
    std::pair<uint32_t, uint16_t> instrumentTimeComponents() const;
    int64_t tofMean() const { return int64_t(rawTofMean) + 512; }
    int64_t tofPeak1Amplitude() const { return int64_t(rawTofPeak1Amplitude) * 4; }
    int64_t tofPeak1Index() const { return peakIndex(rawTofPeak1Index); }
    int64_t tofPeak2Index() const { return peakIndex(rawTofPeak2Index); }
    int64_t tofPeak3Index() const { return peakIndex(rawTofPeak3Index); }
    int64_t tofPeak4Index() const { return peakIndex(rawTofPeak4Index); }
    int64_t tofPeak5Index() const { return peakIndex(rawTofPeak5Index); }
    double tofPeak1Time() const { return tofTime(tofPeak1Index()); }
    double tofPeak2Time() const { return tofTime(tofPeak2Index()); }
    double tofPeak3Time() const { return tofTime(tofPeak3Index()); }
    double tofPeak4Time() const { return tofTime(tofPeak4Index()); }
    double tofPeak5Time() const { return tofTime(tofPeak5Index()); }
    int64_t qiMean() const { return int64_t(rawQiMean) + 2048; }
    int64_t qtMean() const { return int64_t(rawQtMean) + 2048; }
    int64_t qvMean() const { return int64_t(rawQvMean) + 2048; }
    int64_t qiMaximumAmplitude() const { return int64_t(rawQiMaximumAmplitude) * 8 - rawQiMean; }
    int64_t qtMaximumAmplitude() const { return int64_t(rawQtMaximumAmplitude) * 8 - rawQtMean; }
    int64_t qvMaximumAmplitude() const { return int64_t(rawQvMaximumAmplitude) * 8 - rawQvMean; }
    int64_t qiMaximumAmplitudeIndex() const { return qiImpactIndex + int64_t(rawQiMaximumAmplitudeIndex); }
    int64_t qtMaximumAmplitudeIndex() const { return qtImpactIndex + int64_t(rawQtMaximumAmplitudeIndex); }
    int64_t qvMaximumAmplitudeIndex() const { return -2 * int64_t(rawQvMaximumAmplitudeIndex); }
    double qiMaximumAmplitudeTime() const { return csaTime(qiMaximumAmplitudeIndex()); }
    double qtMaximumAmplitudeTime() const { return csaTime(qtMaximumAmplitudeIndex()); }
    double qvMaximumAmplitudeTime() const { return csaTime(qvMaximumAmplitudeIndex()); }
    double qiImpactTime() const { return csaTime(qiImpactIndex); }
    double qtImpactTime() const { return csaTime(qtImpactIndex); }

private:
    static int64_t peakIndex(uint32_t raw) { return int64_t(raw) * 4 - 512; }
    static double tofTime(int64_t index);
    static double csaTime(int64_t index);
    // Seconds (coarse + offset) in bits 16 and up, the fine time in the top
    // ten bits of the 16-bit tick count.
    static int64_t reconstruct(uint16_t lowResTimeStamp, int64_t timeOffset);
};

static_assert(ProcessedEvent<TavoProcessedEvent>);

} // namespace Shardmill

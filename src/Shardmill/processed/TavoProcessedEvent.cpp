/*
 * Builds event records along three routes and gives each an identifier packed from a few of its
 * numbers. Full and noise items copy raw fields and turn the coarse time stamp plus an offset into
 * reconstructedTimeStamp; dictionary texts go through parse and then the constructor, which fills
 * eventTime and parameters instead. In each route makeUUID runs last, because it reads fields that
 * must already be set. The derived time functions read reconstructedTimeStamp, so they stay at
 * zero for an event built from a dictionary.
 */
#include "Shardmill/processed/TavoProcessedEvent.hpp"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "Shardmill/packet/EventTiming.hpp"

namespace Shardmill {

namespace {
// Given to makeUUID when rawData is unusable; the identifier then varies only with the low 16 bits
// of the time and of the event number.
const std::vector<int64_t> fixedIdentifierArray{1992, 97412, 6667};
} // namespace

// For 0x0C05 and offset 100, coarse is 3 and fine is 5, so seconds are 103 and the result is 103 *
// 65536 + 5 * 64 = 6750528.
int64_t TavoProcessedEvent::reconstruct(uint16_t lowResTimeStamp, int64_t timeOffset) {
    const int64_t coarse = (lowResTimeStamp >> 10) & 0x3F;
    const int64_t fine = lowResTimeStamp & 0x3FF;
    const int64_t seconds = coarse + timeOffset;
    // Shifting as unsigned keeps negative seconds well defined. The fine part is at most 1023 * 64
    // = 65472, so it stays below bit 16 and cannot disturb the seconds.
    return int64_t(uint64_t(seconds) << 16) | (fine << 6);
}

double TavoProcessedEvent::tofTime(int64_t index) { return double(index) * EventTiming::tofSamplingTime; }
double TavoProcessedEvent::csaTime(int64_t index) { return double(index) * EventTiming::csaSamplingTime; }

// Undoes the packing of reconstruct: 6750528 gives 103 seconds and 320 ticks. Seconds keep only
// their low 32 bits, so a negative value wraps to a large one.
std::pair<uint32_t, uint16_t> TavoProcessedEvent::instrumentTimeComponents() const {
    const uint64_t t = uint64_t(reconstructedTimeStamp);
    return {uint32_t(t >> 16), uint16_t(t)};
}

double TavoProcessedEvent::instrumentTime() const {
    const auto [seconds, ticks] = instrumentTimeComponents();
    // A tick counts as 20 microseconds, so 103 seconds and 320 ticks give 103.0064.
    return double(seconds) + double(ticks) * 2e-5;
}

TavoProcessedEvent TavoProcessedEvent::full(const FullEventItem& item) {
    TavoProcessedEvent e;
    e.fullEvent = true;
    e.category = item.category;
    e.lowResTimeStamp = item.lowResTimeStamp;
    e.reconstructedTimeStamp = reconstruct(item.lowResTimeStamp, item.timeOffset);
    e.eventNumber = item.eventNumber;
    e.isTofClipped = item.isTofClipped;
    e.rawTofMean = item.rawTofMean;
    e.tofS2N = item.tofS2N;
    e.peakCount = item.peakCount;
    e.rawTofPeak1Amplitude = item.rawTofPeak1Amplitude;
    e.rawTofPeak1Index = item.rawTofPeak1Index;
    e.tofPeak2RelativeAmplitude = item.tofPeak2RelativeAmplitude;
    e.rawTofPeak2Index = item.rawTofPeak2Index;
    e.tofPeak3RelativeAmplitude = item.tofPeak3RelativeAmplitude;
    e.rawTofPeak3Index = item.rawTofPeak3Index;
    e.tofPeak4RelativeAmplitude = item.tofPeak4RelativeAmplitude;
    e.rawTofPeak4Index = item.rawTofPeak4Index;
    e.tofPeak5RelativeAmplitude = item.tofPeak5RelativeAmplitude;
    e.rawTofPeak5Index = item.rawTofPeak5Index;
    e.isQIClipped = item.isQIClipped;
    e.rawQiMean = item.rawQiMean;
    e.rawQiMaximumAmplitude = item.rawQiMaximumAmplitude;
    e.rawQiMaximumAmplitudeIndex = item.rawQiMaximumAmplitudeIndex;
    e.qiImpactIndex = item.qiImpactIndex;
    e.qiS2N = item.qiS2N;
    e.isQTClipped = item.isQTClipped;
    e.rawQtMean = item.rawQtMean;
    e.rawQtMaximumAmplitude = item.rawQtMaximumAmplitude;
    e.rawQtMaximumAmplitudeIndex = item.rawQtMaximumAmplitudeIndex;
    e.qtImpactIndex = item.qtImpactIndex;
    e.qtS2N = item.qtS2N;
    e.isQVClipped = item.isQVClipped;
    e.rawQvMean = item.rawQvMean;
    e.rawQvMaximumAmplitude = item.rawQvMaximumAmplitude;
    e.rawQvMaximumAmplitudeIndex = item.rawQvMaximumAmplitudeIndex;
    e.qvS2N = item.qvS2N;
    // These three values go into the identifier, so changing their choice or order changes the
    // identifiers of full events.
    const int64_t a[3] = {e.category, e.rawQiMaximumAmplitude, e.rawQtMaximumAmplitudeIndex};
    e.id = makeUUID(e.reconstructedTimeStamp, e.eventNumber, a);
    return e;
}

TavoProcessedEvent TavoProcessedEvent::noise(uint32_t category, uint16_t lowResTimeStamp, int64_t timeOffset,
                                             int64_t eventNumber, uint32_t rawQiMaximumAmplitude,
                                             uint32_t rawQtMaximumAmplitude) {
    TavoProcessedEvent e;
    e.fullEvent = false;
    e.category = category;
    e.lowResTimeStamp = lowResTimeStamp;
    e.reconstructedTimeStamp = reconstruct(lowResTimeStamp, timeOffset);
    e.eventNumber = eventNumber;
    e.rawQiMaximumAmplitude = rawQiMaximumAmplitude;
    e.rawQtMaximumAmplitude = rawQtMaximumAmplitude;
    // The derived accessors use these means: with 2048, a raw QI maximum of 300 gives
    // qiMaximumAmplitude() = 300 * 8 - 2048 = 352.
    e.rawTofMean = 512;
    e.rawQiMean = 2048;
    e.rawQtMean = 2048;
    e.rawQvMean = 2048;
    // The third place holds the QT maximum index for full events; a noise event has none, so it is
    // zero.
    const int64_t a[3] = {e.category, e.rawQiMaximumAmplitude, 0};
    e.id = makeUUID(e.reconstructedTimeStamp, e.eventNumber, a);
    return e;
}

TavoProcessedEvent::TavoProcessedEvent(int64_t eventTime_, int64_t eventNumber_, Parameters parameters_)
    : eventTime(eventTime_), eventNumber(eventNumber_), parameters(std::move(parameters_)) {
    std::vector<int64_t> array = fixedIdentifierArray;
    // The lookup must use the member, since parameters_ has already been moved from. A rawData
    // value that is a plain number yields no array and leaves the fixed one in place.
    if (const auto found = parameters.find(TavoProcessedEventParameter::rawData); found != parameters.end())
        if (auto values = found->second.arrayValue(); values && values->size() >= 3 && (*values)[0] >= 0)
            array = std::move(*values);
    id = makeUUID(eventTime, eventNumber, array);
}

// Each value is cut to the bytes it is given, so higher bits are dropped. With the fixed array,
// 97412 (0x17C84) fills bytes 0-3 as 84 7C 01 00, and 6667 (0x1A0B) fills bytes 8-9 as 0B 1A. For
// a reconstructed time stamp the two time bytes hold just the fine ticks.
Support::UUID TavoProcessedEvent::makeUUID(int64_t time, int64_t number, std::span<const int64_t> a) {
    Support::UUID::Bytes b{};
    const int64_t a0 = a.size() > 0 ? a[0] : 0, a1 = a.size() > 1 ? a[1] : 0, a2 = a.size() > 2 ? a[2] : 0;
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(uint64_t(a1) >> (8 * i));
    for (int i = 0; i < 2; ++i) b[size_t(4 + i)] = uint8_t(uint64_t(number) >> (8 * i));
    for (int i = 0; i < 2; ++i) b[size_t(6 + i)] = uint8_t(uint64_t(time) >> (8 * i));
    for (int i = 0; i < 2; ++i) b[size_t(8 + i)] = uint8_t(uint64_t(a2) >> (8 * i));
    for (int i = 0; i < 6; ++i) b[size_t(10 + i)] = uint8_t(uint64_t(a0) >> (8 * i));
    return Support::UUID(b);
}

// The prefix is removed before the sign is read, so "0x-1F" gives -31 while "-0x1F" fails at the
// x.
std::optional<int64_t> TavoProcessedEvent::integerValue(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        base = 16;
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Refuses spaces, a second sign and any trailing text, so "12 " is rejected rather than read
    // as 12.
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hex)) return std::nullopt;
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max());
    if (negative) {
        // The lowest int64_t has magnitude 2^63, which has no positive int64_t to negate, so it is
        // returned directly.
        if (magnitude > largest + 1) return std::nullopt;
        return magnitude == largest + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    }
    if (magnitude > largest) return std::nullopt;
    return int64_t(magnitude);
}

std::optional<TavoProcessedEvent::Parsed> TavoProcessedEvent::parse(
    std::span<const std::pair<std::string, std::string>> dictionary) {
    Parameters parameters;
    for (const auto& [keyText, valueText] : dictionary) {
        const auto key = TavoProcessedEventParameters::fromKeyNameIgnoringCase(keyText);
        if (!key) continue;
        if (*key == TavoProcessedEventParameter::rawData) {
            // With false as the third argument, malformed JSON yields a discarded value instead of
            // an exception.
            const auto json = nlohmann::json::parse(valueText, nullptr, false);
            if (json.is_discarded() || !json.is_array()) continue;
            std::vector<int64_t> values;
            bool integers = true;
            for (const auto& element : json) {
                // is_number_integer also holds for unsigned numbers, so those above the int64_t
                // maximum must be caught before get<int64_t> converts them.
                if (!element.is_number_integer() ||
                    (element.is_number_unsigned() &&
                     element.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))) {
                    integers = false;
                    break;
                }
                values.push_back(element.get<int64_t>());
            }
            // One bad element rejects the whole array, and a rawData value stored by an earlier
            // entry stays.
            if (!integers) continue;
            parameters.insert_or_assign(*key, ProcessedEventValue::array(std::move(values)));
        } else if (const auto value = integerValue(valueText)) {
            parameters.insert_or_assign(*key, ProcessedEventValue::number(*value));
        }
    }
    if (parameters.empty()) return std::nullopt;
    auto number = [&](TavoProcessedEventParameter key) -> std::optional<int64_t> {
        const auto found = parameters.find(key);
        if (found == parameters.end()) return std::nullopt;
        return found->second.integerValue();
    };
    const auto eventTime = number(TavoProcessedEventParameter::eventtime);
    const auto eventNumber = number(TavoProcessedEventParameter::eventid);
    if (!eventTime || !eventNumber) return std::nullopt;
    // Both values are returned as fields of Parsed, so they are taken out of the map to avoid
    // holding them twice.
    parameters.erase(TavoProcessedEventParameter::eventtime);
    parameters.erase(TavoProcessedEventParameter::eventid);
    return Parsed{*eventTime, *eventNumber, std::move(parameters)};
}

std::optional<TavoProcessedEvent> TavoProcessedEvent::fromDictionary(
    std::span<const std::pair<std::string, std::string>> dictionary) {
    auto parsed = parse(dictionary);
    if (!parsed) return std::nullopt;
    return TavoProcessedEvent(parsed->eventTime, parsed->eventNumber, std::move(parsed->parameters));
}

std::optional<TavoProcessedEvent> TavoProcessedEvent::fromDictionary(const std::map<std::string, std::string>& dictionary) {
    // The map yields its keys in sorted order, so of "EVENTID" and "eventid" the lower-case one
    // comes later and wins in parse.
    const std::vector<std::pair<std::string, std::string>> entries(dictionary.begin(), dictionary.end());
    return fromDictionary(std::span<const std::pair<std::string, std::string>>(entries));
}

} // namespace Shardmill

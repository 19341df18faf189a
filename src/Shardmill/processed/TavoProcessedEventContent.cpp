/*
 * Turns a catalog record into the flat set of values that is published, then writes them under
 * their names. The constructor calls the event's derived accessors once and stores the results, so
 * encode does no arithmetic and later changes to the event are not seen. The key table is separate
 * from encode, which spells out each name itself. A new or renamed field therefore has to be
 * changed in the struct, the constructor, the table and encode together.
 */
#include "Shardmill/processed/TavoProcessedEventContent.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

// The event's eventTime and parameters are not carried over. An event built from a dictionary
// leaves the raw fields at zero, so its derived values come from zeros, such as a tofMean of 512.
TavoProcessedEventContent::TavoProcessedEventContent(const TavoProcessedEvent& event) {
    instrument = InstrumentType::tavo;
    id = event.id;
    eventNumber = event.eventNumber;
    fullEvent = event.fullEvent;
    category = event.category;
    lowResTimeStamp = event.lowResTimeStamp;
    reconstructedTimeStamp = event.reconstructedTimeStamp;
    instrumentTime = event.instrumentTime();
    isTofClipped = event.isTofClipped;
    // The raw mean is stored relative to 512, so a raw -12 becomes 500.
    tofMean = event.tofMean();
    tofS2N = event.tofS2N;
    peakCount = event.peakCount;
    tofPeak1Amplitude = event.tofPeak1Amplitude();
    // An index is raw * 4 - 512: raw 200 gives 288, and raw values below 128 give negative
    // indices. The five peaks are filled whatever peakCount says, so a peak left at raw 0 shows
    // index -512.
    tofPeak1Index = event.tofPeak1Index();
    tofPeak1Time = event.tofPeak1Time();
    // Copied without scaling, unlike the first peak's amplitude, which is multiplied by 4.
    tofPeak2RelativeAmplitude = event.tofPeak2RelativeAmplitude;
    tofPeak2Index = event.tofPeak2Index();
    tofPeak2Time = event.tofPeak2Time();
    tofPeak3RelativeAmplitude = event.tofPeak3RelativeAmplitude;
    tofPeak3Index = event.tofPeak3Index();
    tofPeak3Time = event.tofPeak3Time();
    tofPeak4RelativeAmplitude = event.tofPeak4RelativeAmplitude;
    tofPeak4Index = event.tofPeak4Index();
    tofPeak4Time = event.tofPeak4Time();
    tofPeak5RelativeAmplitude = event.tofPeak5RelativeAmplitude;
    tofPeak5Index = event.tofPeak5Index();
    tofPeak5Time = event.tofPeak5Time();
    isQIClipped = event.isQIClipped;
    qiMean = event.qiMean();
    // Computed as raw * 8 minus the raw mean, not the shifted qiMean: raw 300 with a raw mean of
    // -20 gives 2420.
    qiMaximumAmplitude = event.qiMaximumAmplitude();
    // The raw index counts from the impact, so impact index -40 and raw index 100 give 60.
    qiMaximumAmplitudeIndex = event.qiMaximumAmplitudeIndex();
    qiMaximumAmplitudeTime = event.qiMaximumAmplitudeTime();
    qiImpactIndex = event.qiImpactIndex;
    qiImpactTime = event.qiImpactTime();
    qiS2N = event.qiS2N;
    isQTClipped = event.isQTClipped;
    qtMean = event.qtMean();
    qtMaximumAmplitude = event.qtMaximumAmplitude();
    qtMaximumAmplitudeIndex = event.qtMaximumAmplitudeIndex();
    qtMaximumAmplitudeTime = event.qtMaximumAmplitudeTime();
    qtImpactIndex = event.qtImpactIndex;
    qtImpactTime = event.qtImpactTime();
    qtS2N = event.qtS2N;
    isQVClipped = event.isQVClipped;
    qvMean = event.qvMean();
    qvMaximumAmplitude = event.qvMaximumAmplitude();
    // This channel has no impact index; the result is -2 times the raw index, so raw 30 gives -60
    // and it is zero or negative.
    qvMaximumAmplitudeIndex = event.qvMaximumAmplitudeIndex();
    qvMaximumAmplitudeTime = event.qvMaximumAmplitudeTime();
    qvS2N = event.qvS2N;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The integers don't follow the positions: the first entry has 47. The size is fixed
// at 49: an extra entry would not compile, while a missing one would leave an empty name with
// value 0 at the end.
const std::array<std::pair<std::string_view, int64_t>, 49>& TavoProcessedEventContent::codingKeys() {
    static const std::array<std::pair<std::string_view, int64_t>, 49> keys{{
        {"instrument", 47},
        {"id", 0},
        {"eventNumber", 4},
        {"fullEvent", 1},
        {"category", 2},
        {"lowResTimeStamp", 3},
        {"reconstructedTimeStamp", 48},
        {"instrumentTime", 49},
        {"isTofClipped", 5},
        {"tofMean", 6},
        {"tofS2N", 7},
        {"peakCount", 8},
        {"tofPeak1Amplitude", 9},
        {"tofPeak1Index", 10},
        {"tofPeak1Time", 11},
        {"tofPeak2RelativeAmplitude", 12},
        {"tofPeak2Index", 14},
        {"tofPeak2Time", 15},
        {"tofPeak3RelativeAmplitude", 16},
        {"tofPeak3Index", 17},
        {"tofPeak3Time", 18},
        {"tofPeak4RelativeAmplitude", 19},
        {"tofPeak4Index", 20},
        {"tofPeak4Time", 21},
        {"tofPeak5RelativeAmplitude", 22},
        {"tofPeak5Index", 23},
        {"tofPeak5Time", 24},
        {"isQIClipped", 25},
        {"qiMean", 26},
        {"qiMaximumAmplitude", 27},
        {"qiMaximumAmplitudeIndex", 28},
        {"qiMaximumAmplitudeTime", 29},
        {"qiImpactIndex", 30},
        {"qiImpactTime", 31},
        {"qiS2N", 32},
        {"isQTClipped", 33},
        {"qtMean", 34},
        {"qtMaximumAmplitude", 35},
        {"qtMaximumAmplitudeIndex", 36},
        {"qtMaximumAmplitudeTime", 37},
        {"qtImpactIndex", 38},
        {"qtImpactTime", 39},
        {"qtS2N", 40},
        {"isQVClipped", 41},
        {"qvMean", 42},
        {"qvMaximumAmplitude", 43},
        {"qvMaximumAmplitudeIndex", 44},
        {"qvMaximumAmplitudeTime", 45},
        {"qvS2N", 46},
    }};
    return keys;
}

// A linear search: 3 gives "lowResTimeStamp", while 13, 50 or a negative number gives nullopt. The
// returned view points at a string literal, so it does not dangle.
std::optional<std::string_view> TavoProcessedEventContent::codingKey(int64_t intValue) {
    for (const auto& [name, value] : codingKeys())
        if (value == intValue) return name;
    return std::nullopt;
}

// Every field is written unconditionally, so a noise event also carries its zero peaks and
// unmeasured channel values. The integer keys play no part here.
void TavoProcessedEventContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("instrument", instrument);
    c.encode("id", id);
    c.encode("fullEvent", fullEvent);
    c.encode("category", category);
    c.encode("lowResTimeStamp", lowResTimeStamp);
    c.encode("reconstructedTimeStamp", reconstructedTimeStamp);
    c.encode("instrumentTime", instrumentTime);
    // Written after the time fields here, although the key table lists it third; the two orders
    // are independent.
    c.encode("eventNumber", eventNumber);
    c.encode("isTofClipped", isTofClipped);
    c.encode("tofMean", tofMean);
    c.encode("tofS2N", tofS2N);
    c.encode("peakCount", peakCount);
    c.encode("tofPeak1Amplitude", tofPeak1Amplitude);
    c.encode("tofPeak1Index", tofPeak1Index);
    c.encode("tofPeak1Time", tofPeak1Time);
    c.encode("tofPeak2RelativeAmplitude", tofPeak2RelativeAmplitude);
    c.encode("tofPeak2Index", tofPeak2Index);
    c.encode("tofPeak2Time", tofPeak2Time);
    c.encode("tofPeak3RelativeAmplitude", tofPeak3RelativeAmplitude);
    c.encode("tofPeak3Index", tofPeak3Index);
    c.encode("tofPeak3Time", tofPeak3Time);
    c.encode("tofPeak4RelativeAmplitude", tofPeak4RelativeAmplitude);
    c.encode("tofPeak4Index", tofPeak4Index);
    c.encode("tofPeak4Time", tofPeak4Time);
    c.encode("tofPeak5RelativeAmplitude", tofPeak5RelativeAmplitude);
    c.encode("tofPeak5Index", tofPeak5Index);
    c.encode("tofPeak5Time", tofPeak5Time);
    c.encode("isQIClipped", isQIClipped);
    c.encode("qiMean", qiMean);
    c.encode("qiMaximumAmplitude", qiMaximumAmplitude);
    c.encode("qiMaximumAmplitudeIndex", qiMaximumAmplitudeIndex);
    c.encode("qiMaximumAmplitudeTime", qiMaximumAmplitudeTime);
    c.encode("qiImpactIndex", qiImpactIndex);
    c.encode("qiImpactTime", qiImpactTime);
    c.encode("qiS2N", qiS2N);
    c.encode("isQTClipped", isQTClipped);
    c.encode("qtMean", qtMean);
    c.encode("qtMaximumAmplitude", qtMaximumAmplitude);
    c.encode("qtMaximumAmplitudeIndex", qtMaximumAmplitudeIndex);
    c.encode("qtMaximumAmplitudeTime", qtMaximumAmplitudeTime);
    c.encode("qtImpactIndex", qtImpactIndex);
    c.encode("qtImpactTime", qtImpactTime);
    c.encode("qtS2N", qtS2N);
    // The QV group is two entries shorter than QI and QT, as it has no impact index or time.
    c.encode("isQVClipped", isQVClipped);
    c.encode("qvMean", qvMean);
    c.encode("qvMaximumAmplitude", qvMaximumAmplitude);
    c.encode("qvMaximumAmplitudeIndex", qvMaximumAmplitudeIndex);
    c.encode("qvMaximumAmplitudeTime", qvMaximumAmplitudeTime);
    c.encode("qvS2N", qvS2N);
}

} // namespace Shardmill

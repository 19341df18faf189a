/*
 * Checks how a TavoProcessedEvent is built from a full item, from a few noise values or from text
 * pairs, and how raw numbers become physical ones. The three routes share one identifier layout,
 * in which makeUUID packs the time, the event number and three further numbers, so equal inputs
 * give equal identifiers. The later tests cover integer texts, parameter keys and the JSON written
 * for an event.
 */
#include "Shardmill/processed/TavoProcessedEvent.hpp"

#include <gtest/gtest.h>

#include "Shardmill/processed/TavoProcessedEventContent.hpp"
#include "Shardmill/tavo/science/TavoProcessedEventParameter+SciDataType.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Shardmill;
using P = TavoProcessedEventParameter;

namespace {
using Entries = std::vector<std::pair<std::string, std::string>>;
std::optional<TavoProcessedEvent> fromEntries(const Entries& entries) {
    return TavoProcessedEvent::fromDictionary(std::span<const std::pair<std::string, std::string>>(entries));
}
// Coarse seconds in bits 10-15, fine time in bits 0-9.
uint16_t stamp(int coarse, int fine) { return uint16_t(coarse << 10 | fine); }
} // namespace

TEST(TavoProcessedEvent, FullEventTimeAndIdentifier) {
    TavoProcessedEvent::FullEventItem item;
    item.category = 3;
    item.lowResTimeStamp = stamp(5, 3);
    item.timeOffset = 64;
    item.eventNumber = 258;
    item.rawQiMaximumAmplitude = 291;
    item.rawQtMaximumAmplitudeIndex = 86;
    item.rawTofPeak1Index = 128;
    item.rawQvMaximumAmplitudeIndex = 3;
    item.rawQiMean = -10;
    item.qiImpactIndex = -4;
    item.rawQiMaximumAmplitudeIndex = 9;
    const auto e = TavoProcessedEvent::full(item);
    EXPECT_TRUE(e.fullEvent);
    // The stamp has just six bits for seconds, so the offset supplies the rest: 64 + 5 = 69. The
    // fine part 3 is scaled by 64 to 192, and each of those units counts 20 microseconds, which
    // adds 0.00384 seconds.
    EXPECT_EQ(e.instrumentTimeComponents(), (std::pair<uint32_t, uint16_t>{69, 192}));
    EXPECT_DOUBLE_EQ(e.instrumentTime(), 69.00384);
    // Numbers are stored low byte first: amplitude 291 as 23 01, event number 258 as 02 01, fine
    // time 192 as C0 00 and index 86 as 56 00. Changing this layout would give the same event
    // another identifier.
    EXPECT_EQ(e.id.bytes(), (Support::UUID::Bytes{0x23, 0x01, 0, 0, 0x02, 0x01, 0xC0, 0x00, 0x56, 0x00, 0x03, 0, 0,
                                                  0, 0, 0}));
    // The raw index counts steps of four from -512, so 128 * 4 - 512 = 0. A raw 0, as in the noise
    // event below, gives -512.
    EXPECT_EQ(e.tofPeak1Index(), 0);
    EXPECT_EQ(e.tofPeak1Time(), 0);
    EXPECT_EQ(e.qvMaximumAmplitudeIndex(), -6);
    EXPECT_DOUBLE_EQ(e.qvMaximumAmplitudeTime(), -6 * 2.4615384615384616e-7);
    EXPECT_EQ(e.qiMean(), 2038);
    // The raw mean is subtracted after scaling by 8, so a mean of -10 raises the result: 2328 + 10
    // = 2338.
    EXPECT_EQ(e.qiMaximumAmplitude(), 291 * 8 + 10);
    // The raw index 9 is shifted by the impact index -4.
    EXPECT_EQ(e.qiMaximumAmplitudeIndex(), 5);
    EXPECT_EQ(e.eventTime, 0);
}

TEST(TavoProcessedEvent, NoiseEventValues) {
    const auto e = TavoProcessedEvent::noise(9, stamp(1, 0), 0, 4, 300, 10);
    EXPECT_FALSE(e.fullEvent);
    // Noise amplitudes are scaled by 8 and lowered by 2048: 300 * 8 - 2048 = 352. A small raw
    // value such as 10 therefore comes out negative.
    EXPECT_EQ(e.qiMaximumAmplitude(), 352);
    EXPECT_EQ(e.qtMaximumAmplitude(), 80 - 2048);
    EXPECT_EQ(e.tofMean(), 1024);
    EXPECT_EQ(e.qvMean(), 4096);
    EXPECT_EQ(e.tofPeak1Index(), -512);
    EXPECT_DOUBLE_EQ(e.tofPeak1Time(), -512 * 3.846153846153846e-9);
    // These are the category, the raw Qi amplitude and the raw Qt amplitude index; the last is 0
    // because a noise event is given no such index.
    const int64_t a[3] = {9, 300, 0};
    EXPECT_EQ(e.id, TavoProcessedEvent::makeUUID(e.reconstructedTimeStamp, 4, a));
}

TEST(TavoProcessedEvent, DictionaryEvents) {
    auto e = fromEntries({{"EVENTTIME", "1000"}, {"eventid", "0x7"}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->eventTime, 1000);
    EXPECT_EQ(e->eventNumber, 7);
    EXPECT_TRUE(e->parameters.empty());
    // Without rawData the identifier takes the fixed numbers 1992, 97412 and 6667: 97412 fills the
    // first four bytes, 6667 bytes 8 and 9, and 1992 bytes 10 and 11, counted from 0. Time 1000
    // appears as E8 03.
    EXPECT_EQ(e->id.bytes(), (Support::UUID::Bytes{0x84, 0x7C, 0x01, 0x00, 0x07, 0x00, 0xE8, 0x03, 0x0B, 0x1A, 0xC8,
                                                   0x07, 0, 0, 0, 0}));
    EXPECT_EQ(e->tofMean(), 512);
    EXPECT_EQ(e->qtMean(), 2048);

    // An event needs both its time and its id, and an array text does not pass as an id.
    EXPECT_FALSE(fromEntries({{"eventtime", "5"}}));
    EXPECT_FALSE(fromEntries({{"nokey", "5"}, {"other", "6"}}));
    EXPECT_FALSE(fromEntries({}));
    EXPECT_FALSE(fromEntries({{"eventtime", "5"}, {"eventid", "[1]"}}));

    // Other keys stay in the parameters; a later spelling of a key replaces an earlier one.
    e = fromEntries({{"eventtime", "5"}, {"eventid", "6"}, {"Category", "2"}, {"CATEGORY", "3"},
                     {"rawdata", "[10, 20, 30]"}, {"qimean", "x"}, {"RAWDATA", "[1.5]"}});
    ASSERT_TRUE(e);
    // The time and id go to fields of their own, and qimean is dropped because "x" is no integer.
    // "[1.5]" is no integer array either, so it leaves the earlier rawData in place.
    EXPECT_EQ(e->parameters.size(), 2u);
    EXPECT_EQ(e->parameters.at(P::category).integerValue(), 3);
    EXPECT_EQ(e->parameters.at(P::rawData).arrayValue(), (std::vector<int64_t>{10, 20, 30}));
    EXPECT_EQ(e->category, 0);  // the stored field is not taken from the parameters
    const int64_t a[3] = {10, 20, 30};
    EXPECT_EQ(e->id, TavoProcessedEvent::makeUUID(5, 6, a));

    // A rawData array unfit for the identifier falls back on the fixed one.
    const auto shortArray = fromEntries({{"eventtime", "5"}, {"eventid", "6"}, {"rawData", "[-1, 2, 3]"}});
    // The array above has three entries like the accepted one, but its first is negative.
    const int64_t fixed[3] = {1992, 97412, 6667};
    EXPECT_EQ(shortArray->id, TavoProcessedEvent::makeUUID(5, 6, fixed));
}

TEST(TavoProcessedEvent, IntegerTexts) {
    // A minus sign goes after the 0x prefix, not before it, and the prefix must be lower case
    // while the digits may be either. The whole text must be one number within int64_t, without
    // spaces.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"+5", 5}, {"0x-5", -5}, {"0X10", std::nullopt}, {"-0x5", std::nullopt}, {"0x", std::nullopt},
        {"1 2", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"0xfF", 255}, {"ff", std::nullopt},
        {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt}, {"0x7fffffffffffffff", INT64_MAX},
        {" 5", std::nullopt}, {"+-5", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(TavoProcessedEvent::integerValue(text), value) << text;
}

TEST(TavoProcessedEventParameter, KeysAndRawValues) {
    EXPECT_EQ(Support::fromRaw<P>(int64_t(47)), P::qivar);
    EXPECT_EQ(Support::fromRaw<P>(int64_t(13)), P::qitmax);
    EXPECT_FALSE(Support::fromRaw<P>(int64_t(51)));
    EXPECT_EQ(TavoProcessedEventParameters::rawValue(P::qisnr2), 11);
    EXPECT_EQ(TavoProcessedEventParameters::rawValue(P::toftpeak3), 46);
    EXPECT_EQ(TavoProcessedEventParameters::fromKeyName("rawData"), P::rawData);
    EXPECT_FALSE(TavoProcessedEventParameters::fromKeyName("rawdata"));
    EXPECT_EQ(TavoProcessedEventParameters::fromKeyNameIgnoringCase("RAWDATA"), P::rawData);
    EXPECT_EQ(TavoProcessedEventParameters::sciDataType(P::qtamax), TavoSciDataType::targetWaveform);
    EXPECT_EQ(TavoProcessedEventParameters::sciDataType(P::rawData), TavoSciDataType::velocityGridWaveform);
    EXPECT_EQ(TavoProcessedEventParameters::sciDataType(P::tofvar), TavoSciDataType::midGainWaveform);
    EXPECT_EQ(TavoProcessedEventParameters::sciDataType(P::lspre), TavoSciDataType::undefined);
    EXPECT_EQ(TavoProcessedEventParameters::defaultValue(P::rawData).arrayValue(), std::vector<int64_t>{});
    EXPECT_EQ(TavoProcessedEventParameters::defaultValue(P::qimean).integerValue(), 0);
    // An integer value does not read as an array, not even as an empty one.
    EXPECT_FALSE(TavoProcessedEventParameters::defaultValue(P::qimean).arrayValue());
}

TEST(TavoProcessedEventContent, EncodesPhysicalValuesUnderItsKeys) {
    const auto e = TavoProcessedEvent::noise(9, stamp(5, 3), 64, 4, 300, 10);
    const TavoProcessedEventContent content(e);
    EXPECT_EQ(content.instrumentType(), InstrumentType::tavo);
    const std::string json = Support::JSONEncoder().encode(content);
    // Finding the text at position 0 makes this a prefix check, which also fixes the order of the
    // keys. The stamp is 5 * 1024 + 3 = 5123, and the rebuilt one is 69 * 65536 + 192 = 4522176.
    EXPECT_EQ(json.rfind("{\"instrument\":0,\"id\":\"" + e.id.uuidString() +
                             "\",\"fullEvent\":false,\"category\":9,\"lowResTimeStamp\":5123,"
                             "\"reconstructedTimeStamp\":4522176,\"instrumentTime\":69.00384,\"eventNumber\":4,"
                             "\"isTofClipped\":false,\"tofMean\":1024,",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("\"qiMaximumAmplitude\":352,"), std::string::npos);
    EXPECT_NE(json.find("\"qvS2N\":0}"), std::string::npos);
    // The key numbers have a gap at 13, and they do not follow the output order: "instrument" is
    // 47 but is written first.
    EXPECT_EQ(TavoProcessedEventContent::codingKey(13), std::nullopt);
    EXPECT_EQ(TavoProcessedEventContent::codingKey(47), "instrument");
}

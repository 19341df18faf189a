/*
 * Checks the steps from packed instrument words to a waveform, together with the event identifier
 * and the choice of packets by channel. unpackWaveformWords gives 32-bit samples and a compression
 * factor, the same form the EventWaveform builders accept; the builders then check the range,
 * invert if asked and set the constants of the channel. SciDataType is the channel kind common to
 * the instruments, and its per-instrument code decides which packets belong to a channel.
 * Unsupported pairs give an empty answer, while samples out of range and unknown coded values
 * throw.
 */
#include "Shardmill/waveform/EventWaveform.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/packet/SciDataType+Packets.hpp"
#include "Shardmill/packet/SciDataType.hpp"
#include "Shardmill/ruma/RumaFPGAVersion.hpp"
#include "Shardmill/tavo/science/TavoEventPacket.hpp"
#include "Shardmill/tavo/TavoFPGAVersion.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/RumaEventWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"

using namespace Shardmill;

TEST(EventWaveform, BuildersSetTheChannelKind) {
    const std::vector<int32_t> samples{100, 0, 4095};
    const auto tof = EventWaveform::tofWaveform(samples, -1e-6, 2.5);
    EXPECT_EQ(tof.amplitudes, (std::vector<uint16_t>{100, 0, 4095}));
    // This maximum describes the channel and does not limit the samples: 4095 is stored unchanged
    // above.
    EXPECT_EQ(tof.maximumDNvalue, 1023);
    // This is 1 / 260 MHz in seconds. The CSA interval below is 64 times as long.
    EXPECT_EQ(tof.samplingTime, 3.846153846153846e-09);
    EXPECT_FALSE(tof.isInverted);
    EXPECT_TRUE(tof.isEquidistant);
    EXPECT_EQ(tof.startTime, -1e-6);
    EXPECT_EQ(tof.compressionFactor, 2.5);

    const auto inverted = EventWaveform::csaWaveform(samples, true, 0, 1.0);
    // Inversion replaces each sample by 4095 minus the sample: 100 becomes 3995, and 0 and 4095
    // change places.
    EXPECT_EQ(inverted.amplitudes, (std::vector<uint16_t>{3995, 4095, 0}));
    EXPECT_TRUE(inverted.isInverted);
    EXPECT_EQ(inverted.maximumDNvalue, 4095);
    EXPECT_EQ(inverted.samplingTime, 2.4615384615384616e-07);
    const auto straight = EventWaveform::csaWaveform(samples, false, 0, 1.0);
    EXPECT_EQ(straight.amplitudes, (std::vector<uint16_t>{100, 0, 4095}));
    EXPECT_FALSE(straight.isInverted);

    EXPECT_TRUE(EventWaveform::tofWaveform({}, 0, 1).amplitudes.empty());
}

TEST(EventWaveform, OutOfRangeSamplesAreInvalidContent) {
    // Amplitudes are stored in 16 bits without sign, so these are the nearest values outside the
    // range on either side.
    const std::vector<std::vector<int32_t>> bad{{-1}, {65536}};
    for (const auto& samples : bad) {
        EXPECT_THROW(EventWaveform::tofWaveform(samples, 0, 1), ShardmillError);
        EXPECT_THROW(EventWaveform::csaWaveform(samples, false, 0, 1), ShardmillError);
    }
    EXPECT_NO_THROW(EventWaveform::csaWaveform(std::vector<int32_t>{5000}, false, 0, 1));
    try {
        // 5000 fits into 16 bits and passes uninverted, but 4095 - 5000 = -905 does not. The range
        // must hold for the inverted value too.
        EventWaveform::csaWaveform(std::vector<int32_t>{5000}, true, 0, 1);
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::invalidEventContent);
    }
}

TEST(EventWaveform, EncodesSevenKeysAndLeavesOutAMissingFactor) {
    // The amplitudes are written as stored, after inversion: 1 and 2 become 4094 and 4093.
    auto waveform = EventWaveform::csaWaveform(std::vector<int32_t>{1, 2}, true, -0.5, 1.0);
    EXPECT_EQ(Support::JSONEncoder().encode(waveform),
              "{\"amplitudes\":[4094,4093],\"maximumDNvalue\":4095,\"startTime\":-0.5,"
              "\"samplingTime\":2.4615384615384616e-07,\"isInverted\":true,\"isEquidistant\":true,"
              "\"compressionFactor\":1}");
    // A compressed channel without any Rice block has no factor to tell.
    waveform = EventWaveform::tofWaveform(std::vector<int32_t>{}, 0, std::nan(""));
    EXPECT_FALSE(waveform.compressionFactor);
    EXPECT_EQ(Support::JSONEncoder().encode(waveform).find("compressionFactor"), std::string::npos);
}

TEST(EventWaveform, UnpacksPackedWords) {
    struct Case {
        std::vector<uint32_t> words;
        int64_t caseNumber, expected;
        std::vector<int32_t> samples;
    };
    // Three 10-bit samples share a word with the earliest in the high bits, so this word unpacks
    // to 1, 2, 3.
    const uint32_t w = (1u << 20) | (2u << 10) | 3u;
    // In cases 2 and 3 the surplus is dropped from the front of the last word, not from its end.
    // Four words hold 12 samples: with 11 expected the 4 goes and 5, 6 stay, and with 10 expected
    // only the 6 stays. Case 6 holds two 12-bit samples per word and ignores the top byte, so
    // 0x00ABC123 gives 0xABC and 0x123. No words give no samples, even when 2 are expected.
    const Case cases[] = {
        {{w, w, w, (4u << 20) | (5u << 10) | 6u}, 2, 11, {1, 2, 3, 1, 2, 3, 1, 2, 3, 5, 6}},
        {{w, w, w, (4u << 20) | (5u << 10) | 6u}, 3, 10, {1, 2, 3, 1, 2, 3, 1, 2, 3, 6}},
        {{w, (4u << 20) | (5u << 10) | 6u}, 4, 6, {1, 2, 3, 4, 5, 6}},
        {{0xFFF00000u | 0x3FFu}, 2, 3, {1023, 0, 1023}},
        {{0xC0000000u}, 2, 3, {0, 0, 0}},  // bits 30 and 31 are ignored
        {{0x00ABC123u, 0xFF001002u, 0x00FFF000u}, 6, 6, {0xABC, 0x123, 1, 2, 0xFFF, 0}},
        {{}, 2, 2, {}},
    };
    for (const auto& c : cases) {
        const auto result = unpackWaveformWords(c.words, c.caseNumber, c.expected);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->first, c.samples) << c.caseNumber << " E=" << c.expected;
        EXPECT_EQ(result->second, 1.0);
    }
    // An unsupported case number gives no result at all, unlike empty input, which gives an empty
    // list.
    EXPECT_FALSE(unpackWaveformWords(std::vector<uint32_t>{1}, 1, 3));
    EXPECT_FALSE(unpackWaveformWords(std::vector<uint32_t>{1}, 8, 3));
}

TEST(EventIdentifier, ComposesAidEventNumberAndSeconds) {
    struct Case {
        int64_t aid, eventNumber;
        double time;
        Support::UUID::Bytes bytes;
    };
    // The numbers are stored low byte first: the aid in bytes 0 to 3, the event number in 4 and 5,
    // and whole seconds in 10 to 13. Bytes 6 to 9 are the same in each row, and the last two are
    // zero. The fraction is cut off, so 5.9 gives 5; in the third row rounding up would no longer
    // fit into 32 bits.
    const Case cases[] = {
        {42, 7, 5.9, {0x2A, 0, 0, 0, 0x07, 0, 0x01, 0, 0xD2, 0x04, 0x05, 0, 0, 0, 0, 0}},
        {171, 18, 3.75, {0xAB, 0, 0, 0, 0x12, 0, 0x01, 0, 0xD2, 0x04, 0x03, 0, 0, 0, 0, 0}},
        {0xFFFFFFFF, 0xFFFF, 4294967295.99998,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0xD2, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {7, 1, 0, {7, 0, 0, 0, 1, 0, 0x01, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(eventIdentifier(c.aid, c.eventNumber, c.time).bytes(), c.bytes);
}

TEST(SciDataType, CodesPerInstrument) {
    using T = SciDataType;
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::midGainWaveform, InstrumentType::tavo), 8);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::midGainWaveform, InstrumentType::ruma), 8);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::lowGainWaveform, InstrumentType::tavo), 4);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::lowGainWaveform, InstrumentType::ruma), 4);
    // Codes 32 and 16 are used by both instruments for different kinds: 16 is the velocity grid on
    // Tavo but the low-gain target on Ruma. A code means nothing without its instrument.
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::targetWaveform, InstrumentType::tavo), 32);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::targetHighGainWaveform, InstrumentType::ruma), 32);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::targetLowGainWaveform, InstrumentType::ruma), 16);
    EXPECT_EQ(SciDataTypes::dataTypeCode(T::velocityGridWaveform, InstrumentType::tavo), 16);
    EXPECT_FALSE(SciDataTypes::isSupported(T::targetWaveform, InstrumentType::ruma));
    EXPECT_FALSE(SciDataTypes::isSupported(T::velocityGridWaveform, InstrumentType::ruma));
    EXPECT_FALSE(SciDataTypes::isSupported(T::targetLowGainWaveform, InstrumentType::tavo));
    EXPECT_FALSE(SciDataTypes::isSupported(T::header, InstrumentType::qor));
    EXPECT_FALSE(SciDataTypes::isSupported(T::undefined, InstrumentType::tavo));
    EXPECT_FALSE(Support::fromRaw<T>(uint8_t(10)));
    EXPECT_EQ(Support::text(T::velocityGridWaveform), "velocityGridWaveform");
}

TEST(SciDataType, PicksThePacketsOfOneKind) {
    using namespace TelemetryWriter;
    TavoEventSpec tavo;
    tavo.channels = tavoTestChannels(tavo.header, 1);
    tavo.fragmentWords = 600;  // two fragments per time-of-flight channel
    auto packets = tavoEventRecords(tavo);
    // The same event is written again as fetch packets, so the one added below matches the
    // high-gain channel by data type and differs only in packet kind.
    tavo.fetch = true;
    const auto fetched = tavoEventRecords(tavo);
    packets.push_back(fetched[2]);  // a fetch packet of the high-gain channel
    RumaEventSpec ruma;
    ruma.channels = {{RumaSciDataType::midGainWaveform, rumaTestSamples(ruma.header, RumaSciDataType::midGainWaveform, 1)}};
    const auto rumaPackets = rumaEventRecords(ruma);
    packets.insert(packets.end(), rumaPackets.begin(), rumaPackets.end());

    const auto mid = SciDataTypes::packets(SciDataType::midGainWaveform, packets, InstrumentType::tavo);
    ASSERT_EQ(mid.size(), 2u);
    // The cast to a reference throws if a Ruma packet was picked, so the loop also checks the
    // instrument.
    for (const auto& p : mid)
        EXPECT_EQ(dynamic_cast<const TavoEventPacket&>(*p).metaData().dataType, TavoSciDataType::midGainWaveform);
    // Two science fragments and the added fetch packet make 3: both packet kinds count for a
    // channel.
    EXPECT_EQ(SciDataTypes::packets(SciDataType::highGainWaveform, packets, InstrumentType::tavo).size(), 3u);
    // The list holds Tavo header packets as well, so a count of 1 shows that the other instrument
    // is filtered out.
    EXPECT_EQ(SciDataTypes::packets(SciDataType::header, packets, InstrumentType::ruma).size(), 1u);
    EXPECT_EQ(SciDataTypes::packets(SciDataType::midGainWaveform, packets, InstrumentType::ruma).size(), 1u);
    EXPECT_TRUE(SciDataTypes::packets(SciDataType::targetWaveform, packets, InstrumentType::ruma).empty());
    EXPECT_TRUE(SciDataTypes::packets(SciDataType::targetLowGainWaveform, packets, InstrumentType::tavo).empty());
    EXPECT_TRUE(SciDataTypes::packets(SciDataType::header, packets, InstrumentType::qor).empty());
    EXPECT_TRUE(SciDataTypes::packets(SciDataType::undefined, packets, InstrumentType::tavo).empty());
}

TEST(SciDataType, CodedAsItsRawValue) {
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<SciDataType>{SciDataType::velocityGridWaveform}), "[9]");
    // The raw value is not the instrument code: mid gain is 3 here but has code 8 on both
    // instruments. 10 lies just past the last raw value, 9, and is refused.
    EXPECT_EQ(Support::JSONDecoder().decode<SciDataType>("3"), SciDataType::midGainWaveform);
    EXPECT_THROW(Support::JSONDecoder().decode<SciDataType>("10"), Support::DecodingError);
    EXPECT_EQ(Support::JSONDecoder().decode<TavoFPGAVersion>("538969863"), TavoFPGAVersion::build2);
    EXPECT_THROW(Support::JSONDecoder().decode<TavoFPGAVersion>("538969864"), Support::DecodingError);
    // The number that Tavo accepts as build2 is unknown to Ruma, so the two version types cannot
    // stand in for each other.
    EXPECT_THROW(Support::JSONDecoder().decode<RumaFPGAVersion>("538969863"), Support::DecodingError);
}

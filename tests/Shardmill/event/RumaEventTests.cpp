/*
 * Writes synthetic RUMA events with the telemetry writer, parses the resulting packets and
 * compares what comes out with what went in. A spec becomes packet records, and the RumaEvent
 * constructor checks that the set is complete and has a header. Extraction then fills the raw
 * channel vectors and collects issues, and extractContent turns these into the waveforms and
 * readings that are encoded as JSON. A set that is incomplete or headless therefore throws at
 * construction, while a damaged or unannounced channel only shows up as an issue after extraction.
 */
#include "Shardmill/event/RumaEvent.hpp"

#include <gtest/gtest.h>

#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/QorEvent.hpp"
#include "Shardmill/event/RumaEventContent.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/RumaEventWriter.hpp"

using namespace Shardmill;
using namespace TelemetryWriter;
using T = RumaSciDataType;

namespace {

// The order matters: fullEvent adds the channels in this order, and tests that shorten the list
// rely on high and mid gain coming first and the low-gain target channel last.
const T allChannels[] = {T::highGainWaveform, T::midGainWaveform, T::lowGainWaveform,
                         T::targetHighGainWaveform, T::ionGridWaveform, T::targetLowGainWaveform};

// The last argument of withBlocks is the event number, 21 by default. Samples are derived from the
// header, so header fields must be set before the call. Fragments of 700 words split the mid-gain
// channel into at least three, which the gap test needs.
RumaEventSpec fullEvent(WaveformCoding coding, EventHeaderWriter header = EventHeaderWriter::withBlocks(2, 3, 4, 5, 21)) {
    RumaEventSpec spec;
    spec.header = header;
    spec.aid = 0xA1B2C3;
    spec.coding = coding;
    spec.fragmentWords = 700;
    for (T type : allChannels) spec.channels.push_back({type, rumaTestSamples(spec.header, type, 5)});
    return spec;
}

// Returns a reference into the spec, which must outlive its use. An absent channel throws, so a
// test cannot compare against an empty stand-by by mistake.
const std::vector<uint32_t>& samplesOf(const RumaEventSpec& spec, T type) {
    for (const auto& channel : spec.channels)
        if (channel.type == type) return channel.samples;
    throw std::logic_error("no such channel");
}

// The event stores signed samples while the writer takes unsigned ones, so vectors are converted
// before they are compared.
std::vector<int32_t> asInt(const std::vector<uint32_t>& samples) { return {samples.begin(), samples.end()}; }

// Gives a pointer to the member that receives a channel, for use as event.*fieldOf(type). The
// default branch serves the low-gain target channel, so pass only types from allChannels.
std::vector<int32_t> RumaEvent::*fieldOf(T type) {
    switch (type) {
    case T::highGainWaveform: return &RumaEvent::highGainAmplitudes;
    case T::midGainWaveform: return &RumaEvent::midGainAmplitudes;
    case T::lowGainWaveform: return &RumaEvent::lowGainAmplitudes;
    case T::targetHighGainWaveform: return &RumaEvent::lsAdcCh0;
    case T::ionGridWaveform: return &RumaEvent::lsAdcCh1;
    default: return &RumaEvent::lsAdcCh2;
    }
}

// Reports how construction fails. If it succeeds the result is unknownError, which no caller
// expects, so a missing failure does not go unnoticed.
ShardmillError::Case failureOf(const RumaEventSpec& spec) {
    const auto records = rumaEventRecords(spec);
    try {
        RumaEvent event(records, 1);
    } catch (const ShardmillError& error) {
        return error.errorCase();
    }
    return ShardmillError::Case::unknownError;
}

} // namespace

TEST(RumaEvent, WrittenSamplesComeBackForEveryCoding) {
    for (auto coding : {WaveformCoding::plain, WaveformCoding::packed, WaveformCoding::rice}) {
        const auto spec = fullEvent(coding);
        const auto records = rumaEventRecords(spec);
        std::vector<std::string> reports;
        RumaEvent event(records, 4, [&](const std::string& text) { reports.push_back(text); });
        EXPECT_EQ(event.aid, 0xA1B2C3);
        EXPECT_EQ(event.packetEventNumber, 21);
        EXPECT_EQ(event.packetIDs().size(), records.size());
        // Until this call only the header data and packet IDs are checked; the channel vectors
        // compared below are filled by it.
        event.extractFSW9();
        EXPECT_TRUE(event.issues.empty());
        for (T type : allChannels) EXPECT_EQ(event.*fieldOf(type), asInt(samplesOf(spec, type))) << int(coding);
        if (coding == WaveformCoding::rice) {
            EXPECT_GT(event.highGainAmplitudesCompression, 1.0);
            EXPECT_GT(event.lsAdcCh2Compression, 1.0);
            EXPECT_EQ(reports.size(), 12u);  // a count and the diagnostics per channel
        } else {
            // Plain and packed samples count as uncompressed, a factor of exactly 1; only Rice
            // coding goes above it.
            EXPECT_EQ(event.midGainAmplitudesCompression, 1.0);
            EXPECT_EQ(event.lsAdcCh1Compression, 1.0);
        }
    }
}

TEST(RumaEvent, ContentCarriesTheWaveformsAndReadings) {
    auto header = EventHeaderWriter::withBlocks(2, 1, 3, 1, 7);
    header.fields.timestamp = 0x58000;
    header.fields.hvpsHkAdcChannel2 = 1000;
    const auto spec = fullEvent(WaveformCoding::rice, header);
    const auto records = rumaEventRecords(spec);
    RumaEvent event(records, 9);
    // The upper 16 bits of 0x58000 give 5 and the lower 16 give 32768; at 0.00002 seconds each
    // that adds 0.65536.
    EXPECT_DOUBLE_EQ(event.instrumentTime(), 5.65536);
    const auto pointer = event.extractContent();
    ASSERT_EQ(pointer->instrumentType(), InstrumentType::ruma);
    const auto& content = dynamic_cast<const RumaEventContent&>(*pointer);
    EXPECT_EQ(content.eventCount, 9);
    EXPECT_EQ(content.eventNumber, 7);
    EXPECT_EQ(content.packetIDs, event.packetIDs());
    ASSERT_EQ(content.instrumentValues.size(), 44u);
    EXPECT_EQ(content.instrumentValues[0].name, "FSW");
    EXPECT_EQ(content.instrumentValues[0].stringValue, "FSW version 9");
    EXPECT_EQ(content.instrumentValues[1].stringValue, "00A1B2C3");
    EXPECT_EQ(content.instrumentValues[2].name, "FPGA");
    EXPECT_EQ(content.targetVoltage, 1000 * 1.4652);
    EXPECT_EQ(content.multiplierVoltage, 0.0);
    // The identifier follows from the aid, event number and instrument time. The count 9 given to
    // the constructor plays no part.
    EXPECT_EQ(content.uuid, eventIdentifier(0xA1B2C3, 7, 5.65536));

    // In steps of 1/32.5 microseconds these start times are -128 and -192.
    EXPECT_DOUBLE_EQ(content.highGainTof.startTime, -3.938461538461539e-06);
    EXPECT_DOUBLE_EQ(content.qiWaveform.startTime, -5.907692307692308e-06);
    EXPECT_EQ(content.midGainTof.amplitudes.size(), 1536u);
    const auto& target = samplesOf(spec, T::targetHighGainWaveform);
    ASSERT_EQ(content.qtHighGainWaveform.amplitudes.size(), target.size());
    // The content holds the target signal flipped within the 12-bit range: a raw sample of 95
    // becomes 4000.
    for (size_t i = 0; i < target.size(); ++i) EXPECT_EQ(content.qtHighGainWaveform.amplitudes[i], 4095 - target[i]);
    EXPECT_TRUE(content.qtLowGainvWaveform.isInverted);
    EXPECT_FALSE(content.lowGainTof.isInverted);
    EXPECT_EQ(content.lowGainTof.compressionFactor, event.lowGainAmplitudesCompression);

    const std::string json = Support::JSONEncoder().encode(content);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and with it the key order.
    EXPECT_EQ(json.rfind("{\"eventCount\":9,\"instrument\":2,\"uuid\":\"", 0), 0u);
    // The packet IDs are part of the content in memory but are left out of its JSON.
    EXPECT_EQ(json.find("packetIDs"), std::string::npos);
    EXPECT_NE(json.find("\"qvLowGainWaveform\":{"), std::string::npos);
    EXPECT_NE(json.find("\"multiplierVoltage\":0,"), std::string::npos);
    EXPECT_NE(json.find("\"issues\":[]}"), std::string::npos);
    EXPECT_EQ(RumaEventContent::codingKey(13), std::nullopt);
    EXPECT_EQ(RumaEventContent::codingKey(10), "qvLowGainWaveform");
}

TEST(RumaEvent, TriggerOffsetShiftsBothTimeAxes) {
    auto header = EventHeaderWriter::withBlocks(2, 1, 3, 1, 7);
    RumaEventSpec spec;
    spec.header = header;
    const auto records = rumaEventRecords(spec);
    RumaEvent event(records, 1);
    // Written after parsing because 8 does not fit the three bits of a packet header, and before
    // extractContent, which computes the start times.
    event.header->triggerOffset = 8;  // the field holds three bits; the rule is linear
    const auto pointer = event.extractContent();
    const auto& content = dynamic_cast<const RumaEventContent&>(*pointer);
    // Eight steps of 1/32.5 microseconds add about 0.246 microseconds: -128 becomes -120 and -192
    // becomes -184.
    EXPECT_DOUBLE_EQ(content.highGainTof.startTime, -3.6923076923076925e-06);
    EXPECT_DOUBLE_EQ(content.qtHighGainWaveform.startTime, -5.907692307692308e-06 + 2.4615384615384616e-07);
}

TEST(RumaEvent, HeaderOnlyEventHasEmptyChannels) {
    // A default spec has no channels, so the header packet alone makes a complete event.
    RumaEventSpec spec;
    const auto records = rumaEventRecords(spec);
    RumaEvent event(records, 1);
    event.extractFSW9();
    EXPECT_TRUE(event.issues.empty());
    for (T type : allChannels) EXPECT_TRUE((event.*fieldOf(type)).empty());
    // An absent channel has factor 0, unlike the 1 of an uncompressed one.
    EXPECT_EQ(event.lsAdcCh1Compression, 0.0);
    const auto pointer = event.extractContent();
    const auto& content = dynamic_cast<const RumaEventContent&>(*pointer);
    EXPECT_TRUE(content.qiWaveform.amplitudes.empty());
    EXPECT_EQ(content.qiWaveform.maximumDNvalue, 4095);
    EXPECT_EQ(content.qiWaveform.compressionFactor, 0.0);
}

TEST(RumaEvent, ADamagedChannelIsAnIssueAndTheOthersAreStillExtracted) {
    auto spec = fullEvent(WaveformCoding::plain);
    auto records = rumaEventRecords(spec);
    // Drop the second fragment of the mid-gain channel (a continuation), so
    // that the set stays complete but has a gap.
    size_t midFragments = 0;
    // The counter rises only for mid-gain packets because the type is tested first. The loop ends
    // right after the erase, as the later indexes have shifted.
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& p = dynamic_cast<const RumaSciDataPacket&>(*records[i]);
        if (p.metaData().dataType == T::midGainWaveform && ++midFragments == 2) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    RumaEvent event(records, 1);
    event.extractFSW9();
    ASSERT_EQ(event.issues.size(), 1u);
    EXPECT_EQ(event.issues[0].errorCase(), ShardmillError::Case::fragmentMergingError);
    // With the fragment at 700 gone, the first one ends at 700 and the next begins at 1400. The
    // channel is then left empty, not filled in part.
    EXPECT_EQ(event.issues[0].text(), "Event #21 midGainWaveform fragment position 700 should be 1400");
    EXPECT_TRUE(event.midGainAmplitudes.empty());
    EXPECT_EQ(event.highGainAmplitudes, asInt(samplesOf(spec, T::highGainWaveform)));
    EXPECT_EQ(event.lowGainAmplitudes, asInt(samplesOf(spec, T::lowGainWaveform)));
    EXPECT_EQ(event.lsAdcCh2, asInt(samplesOf(spec, T::targetLowGainWaveform)));
}

TEST(RumaEvent, UnannouncedPacketIsAnIssue) {
    auto spec = fullEvent(WaveformCoding::plain);
    spec.channels.resize(2);   // high and mid gain
    spec.dataContent = 0x01 | 0x02 | 0x04;  // announces low gain instead of mid gain
    // Three kinds of packet are announced and three are sent, so construction accepts the set and
    // the mismatch appears only on extraction.
    const auto records = rumaEventRecords(spec);
    RumaEvent event(records, 1);
    const auto pointer = event.extractContent();
    const auto& content = dynamic_cast<const RumaEventContent&>(*pointer);
    ASSERT_EQ(content.issues.size(), 1u);
    EXPECT_EQ(content.issues[0].errorCase(), ShardmillError::Case::missingEventPacket);
    EXPECT_EQ(std::string(content.issues[0].what()),
              "Missing RUMA Event Data Packet: Content: Header, highGainWaveform, lowGainWaveform");
    EXPECT_EQ(event.highGainAmplitudes, asInt(samplesOf(spec, T::highGainWaveform)));

    // The header packet must be announced too.
    spec.dataContent = 0x02 | 0x04 | 0x08;
    // Bit 0x01 stands for the header. Three bits are still set, so the set again passes
    // construction.
    const auto unannounced = rumaEventRecords(spec);
    RumaEvent second(unannounced, 1);
    second.extractFSW9();
    ASSERT_EQ(second.issues.size(), 1u);
    EXPECT_EQ(second.issues[0].errorCase(), ShardmillError::Case::missingEventPacket);
}

TEST(RumaEvent, ConstructionFailures) {
    RumaEventSpec incomplete = fullEvent(WaveformCoding::plain);
    // All seven bits are set, for the header and six channels, but one channel is missing.
    incomplete.dataContent = 0x7F;
    incomplete.channels.pop_back();
    EXPECT_EQ(failureOf(incomplete), ShardmillError::Case::wrongEventDataLength);

    RumaEventSpec headless = fullEvent(WaveformCoding::plain);
    headless.withoutHeaderPacket = true;
    // Clearing the header bit leaves six bits for six channels, so the set counts as complete and
    // the missing header is what fails.
    headless.dataContent = 0x7E;
    EXPECT_EQ(failureOf(headless), ShardmillError::Case::missingEventHeader);

    EXPECT_THROW(RumaEvent(std::vector<PacketPointer>{}, 1), ShardmillError);
    try {
        QorEvent(std::vector<PacketPointer>{}, 1);
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(std::string(error.what()), "QOR does not support feature QorEvent not implemented yet");
    }
    // Without raw data a QorEvent still gives content; one byte of raw data is enough to make
    // extraction throw.
    QorEvent qor;
    EXPECT_EQ(qor.extractContent()->instrumentType(), InstrumentType::qor);
    qor.rawData.push_back(1);
    EXPECT_THROW(qor.extractContent(), ShardmillError);
}

TEST(RumaEvent, AnOutOfRangeSampleFailsTheContentAndKeepsTheIssues) {
    RumaEventSpec spec;
    // 5000 lies above the 12-bit maximum of 4095, so flipping it would give -905.
    spec.channels.push_back({T::targetHighGainWaveform, std::vector<uint32_t>(16, 5000)});
    spec.channels.push_back({T::ionGridWaveform, std::vector<uint32_t>(16, 1)});
    spec.dataContent = 0x01 | 0x20 | 0x40;
    const auto records = rumaEventRecords(spec);
    RumaEvent event(records, 1);
    try {
        event.extractContent();
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::invalidEventContent);
    }
    // Raw extraction runs before the content is built, so the intact channel stays available in
    // the event after the throw.
    EXPECT_EQ(event.lsAdcCh1.size(), 16u);
}

TEST(RumaEvent, AidReading) {
    RumaEventSpec spec;
    spec.aid = 0x2A;
    const auto records = rumaEventRecords(spec);
    const RumaEvent event(records, 1);
    // 0x2A is 42: the text form is hexadecimal, padded to eight digits, and the raw form keeps the
    // number.
    const auto aid = event.aidValue();
    EXPECT_EQ(aid.stringValue, "0000002A");
    EXPECT_EQ(aid.rawValue, 42);
    EXPECT_EQ(aid.rawName, "aid");
    EXPECT_FALSE(aid.doubleValue);
}

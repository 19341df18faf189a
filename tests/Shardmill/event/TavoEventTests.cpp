/*
 * Writes telemetry records from a TavoEventSpec, builds a TavoEvent from them and compares the
 * decoded channels, header, issues and content with the samples that went in. The constructor
 * gathers the packets and judges completeness, and the extract calls then fill the channel fields
 * of that same event, so the tests read those fields after extraction. Failures show up in two
 * ways: as a ShardmillError thrown to the caller, or as an entry in the event's issues while
 * extraction goes on. The cases run from version 1, whose fragments are joined into one raw
 * record, to version 9, whose packets stay separate.
 */
#include "Shardmill/event/TavoEvent.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/event/TavoRawEventDTO.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/RumaEventWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"

using namespace Shardmill;
using namespace TelemetryWriter;
using T = TavoSciDataType;
using C = ShardmillError::Case;

namespace {

const T allChannels[] = {T::highGainWaveform, T::midGainWaveform, T::lowGainWaveform,
                         T::targetWaveform, T::ionGridWaveform, T::velocityGridWaveform};

// Returns a pointer to member, so a loop over allChannels can compare event.*fieldOf(type) with
// the written samples. The velocity grid has no case of its own and is caught by the default
// branch, as would be a type added later without a case here.
std::vector<int32_t> TavoEvent::*fieldOf(T type) {
    switch (type) {
    case T::highGainWaveform: return &TavoEvent::highGainAmplitudes;
    case T::midGainWaveform: return &TavoEvent::midGainAmplitudes;
    case T::lowGainWaveform: return &TavoEvent::lowGainAmplitudes;
    case T::targetWaveform: return &TavoEvent::lsAdcCh0;
    case T::ionGridWaveform: return &TavoEvent::lsAdcCh1;
    default: return &TavoEvent::lsAdcCh2;
    }
}

// The block counts are fast pre-trigger, fast post-trigger, slow pre-trigger and slow
// post-trigger, followed by the event number, 33 by default. A fast block holds 512 samples and a
// slow block 8.
TavoEventSpec fullEvent(int version, WaveformCoding coding,
                        EventHeaderWriter header = EventHeaderWriter::withBlocks(2, 3, 4, 5, 33)) {
    TavoEventSpec spec;
    spec.version = version;
    spec.header = header;
    spec.aid = 0xBEEF01;
    spec.coding = coding;
    // Short enough to split the 2560 fast samples of a plain channel over several packets, which
    // the test that drops a second fragment relies on.
    spec.fragmentWords = 900;
    // The second argument changes with version and coding, so different cases need not share the
    // same samples.
    spec.channels = tavoTestChannels(header, uint32_t(version) * 7 + uint32_t(coding));
    return spec;
}

// The returned reference points into spec, which must outlive it. A channel the spec does not hold
// throws, so a mistake in a test cannot pass as an empty comparison.
const std::vector<uint32_t>& samplesOf(const TavoEventSpec& spec, T type) {
    for (const auto& channel : spec.channels)
        if (channel.type == type) return channel.samples;
    throw std::logic_error("no such channel");
}

// The writer keeps unsigned samples and the event signed ones; the copy gives both sides of a
// comparison the same vector type.
std::vector<int32_t> asInt(const std::vector<uint32_t>& samples) { return {samples.begin(), samples.end()}; }

// A construction that succeeds yields unknownError, which differs from the cases the tests expect,
// so an unexpected success fails the comparison. Exceptions of other types pass through to the
// test framework.
C constructionFailure(const std::vector<PacketPointer>& records) {
    try {
        TavoEvent event(records, 1);
    } catch (const ShardmillError& error) {
        return error.errorCase();
    }
    return C::unknownError;
}

std::string failureText(const std::vector<PacketPointer>& records) {
    try {
        TavoEvent event(records, 1);
    } catch (const ShardmillError& error) {
        return error.what();
    }
    return "built";
}

template <typename Content>
const Content& contentOf(const InstrumentEventContentPointer& pointer) {
    // The cast to a reference throws std::bad_cast for another content type instead of giving
    // null. The result stays valid as long as the content behind the pointer does.
    return dynamic_cast<const Content&>(*pointer);
}

} // namespace

TEST(TavoEvent, WrittenSamplesComeBackForEveryGenerationAndCoding) {
    struct Case {
        int version;
        WaveformCoding coding;
        bool fetch;
        bool flagPackedToo = false;
    };
    const Case cases[] = {
        {1, WaveformCoding::plain, false}, {2, WaveformCoding::plain, true},  {3, WaveformCoding::rice, false},
        {4, WaveformCoding::plain, false}, {5, WaveformCoding::packed, false}, {6, WaveformCoding::rice, true},
        {8, WaveformCoding::packed, false}, {9, WaveformCoding::plain, false}, {9, WaveformCoding::rice, false},
        {9, WaveformCoding::packed, true},
        // Flagged both compressed and packed: decoded as compressed.
        {9, WaveformCoding::rice, false, true},
    };
    for (const auto& c : cases) {
        auto spec = fullEvent(c.version, c.coding);
        spec.fetch = c.fetch;
        spec.flagPackedToo = c.flagPackedToo;
        const auto records = tavoEventRecords(spec);
        TavoEvent event(records, 2);
        ASSERT_TRUE(event.isComplete) << c.version;
        ASSERT_TRUE(event.header) << c.version;
        EXPECT_EQ(event.aid, 0xBEEF01);
        EXPECT_EQ(event.packetEventNumber, 33);
        // Extraction also writes the channel fields of the event, so the comparisons below must
        // follow this call.
        const auto pointer = event.extractContent();
        EXPECT_TRUE(event.issues.empty()) << c.version;
        for (T type : allChannels)
            EXPECT_EQ(event.*fieldOf(type), asInt(samplesOf(spec, type))) << c.version << " " << description(type);
        // Rice-coded channels must have shrunk, hence a factor above 1. Plain and packed channels
        // report exactly 1.0 from version 3 on; the factors of versions 1 and 2 are not checked
        // here.
        if (c.coding == WaveformCoding::rice) {
            EXPECT_GT(event.lowGainAmplitudesCompression, 1.0);
        } else if (c.version >= 3) {
            EXPECT_EQ(event.lsAdcCh2Compression, 1.0);
        }
        const auto& content = contentOf<TavoEventContent>(pointer);
        // Two plus three fast blocks of 512 samples make 2560, and four plus five slow blocks of 8
        // make 72.
        EXPECT_EQ(content.highGainTof.amplitudes.size(), 2560u);
        EXPECT_EQ(content.qiWaveform.amplitudes.size(), 72u);
        // Versions 1 and 2 join their packets into one record and keep no packet list, so their
        // content has no packet IDs.
        EXPECT_EQ(content.packetIDs.size(), c.version <= 2 ? 0u : records.size());
    }
}

TEST(TavoEvent, ContentOfACompleteEvent) {
    auto header = EventHeaderWriter::withBlocks(3, 1, 2, 1, 18);
    // The date is read from the hexadecimal digits: 0x20210123 becomes 2021/01/23 below.
    header.fields.fpgaVersionRaw = 0x20210123;
    // The bits above the lower 16 hold whole seconds and the lower 16 count steps of 20 µs: 37500
    // × 20 µs = 0.75 s.
    header.fields.timestamp = (int64_t(3) << 16) | 37500;  // 3.75 s
    // Three different readings, so a voltage taken from the wrong channel would show in the
    // products below.
    header.fields.hvpsHkAdcChannel0 = 10;
    header.fields.hvpsHkAdcChannel2 = 20;
    header.fields.hvpsHkAdcChannel3 = 30;
    auto spec = fullEvent(5, WaveformCoding::rice, header);
    spec.aid = 171;
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 12);
    const auto pointer = event.extractContent();
    const auto& content = contentOf<TavoEventContent>(pointer);
    EXPECT_EQ(content.instrumentType(), InstrumentType::tavo);
    // The identifier is derived from the event, not random: it starts with aid 171 (0xAB), low
    // byte first, followed by event number 18 (0x12).
    EXPECT_EQ(content.uuid.bytes(),
              (Support::UUID::Bytes{0xAB, 0, 0, 0, 0x12, 0, 0x01, 0, 0xD2, 0x04, 0x03, 0, 0, 0, 0, 0}));
    // A complete event lists 44 values; without a header just two are left, as the test of
    // incomplete events shows.
    ASSERT_EQ(content.instrumentValues.size(), 44u);
    EXPECT_EQ(content.instrumentValues[0].stringValue, "FSW version 5");
    EXPECT_EQ(content.instrumentValues[0].rawName, "tavoFSW");
    EXPECT_EQ(content.instrumentValues[1].stringValue, "000000AB");
    EXPECT_EQ(content.instrumentValues[2].stringValue, "2021/01/23");
    EXPECT_EQ(content.targetVoltage, 20 * 1.4652);
    EXPECT_EQ(content.multiplierVoltage, 10 * 1.4652);
    EXPECT_EQ(content.reflectronVoltage, 30 * 1.4652);
    EXPECT_TRUE(content.isComplete);
    EXPECT_EQ(content.eventCount, 12);
    // The trace starts as many blocks before the trigger as the header gives for its group: three
    // for the fast channels, two for the slow ones. A block lasts about 1.97 µs in both groups.
    EXPECT_DOUBLE_EQ(content.highGainTof.startTime, -3 * 1.9692307692307693e-6);
    EXPECT_DOUBLE_EQ(content.qvWaveform.startTime, -2 * 1.9692307692307693e-6);
    EXPECT_EQ(content.lowGainTof.compressionFactor, event.lowGainAmplitudesCompression);

    // Version 5 keeps the positive polarity: the target is inverted, the ion grid not.
    const auto& target = samplesOf(spec, T::targetWaveform);
    const auto& ion = samplesOf(spec, T::ionGridWaveform);
    const auto& velocity = samplesOf(spec, T::velocityGridWaveform);
    // Inversion mirrors a sample within the 12-bit range: 0 becomes 4095 and 4095 becomes 0.
    for (size_t i = 0; i < target.size(); ++i) {
        EXPECT_EQ(content.qtWaveform.amplitudes[i], 4095 - target[i]);
        EXPECT_EQ(content.qiWaveform.amplitudes[i], ion[i]);
        EXPECT_EQ(content.qvWaveform.amplitudes[i], 4095 - velocity[i]);
    }

    const std::string json = Support::JSONEncoder().encode(content);
    // The key order is part of the expected form, so the prefix is compared as text. packetIDs
    // must stay out of the JSON although this version 5 content holds some.
    EXPECT_EQ(json.rfind("{\"eventCount\":12,\"instrument\":0,\"uuid\":\"", 0), 0u);
    EXPECT_EQ(json.find("packetIDs"), std::string::npos);
    EXPECT_NE(json.find("\"isComplete\":true,\"lowGainTof\":{"), std::string::npos);
    EXPECT_EQ(TavoEventContent::codingKey(19), "isComplete");
    EXPECT_EQ(TavoEventContent::codingKey(13), std::nullopt);
}

TEST(TavoEvent, PolarityFollowsTheHeaderFromVersionSix) {
    // Version 5 is the control: it gets the same status flag in its header and must ignore it,
    // while versions 6, 8 and 9 must turn negative.
    for (int version : {5, 6, 8, 9}) {
        auto header = EventHeaderWriter::withBlocks(1, 1, 1, 1, 3);
        header.fields.hvpsPolarityStatus = true;
        auto spec = fullEvent(version, WaveformCoding::plain, header);
        const auto records = tavoEventRecords(spec);
        TavoEvent event(records, 1);
        const auto pointer = event.extractContent();
        const auto& content = contentOf<TavoEventContent>(pointer);
        EXPECT_EQ(content.polarityIsPositive, version == 5) << version;
        // With a negative polarity the ion grid is inverted and the target not.
        const auto& ion = samplesOf(spec, T::ionGridWaveform);
        EXPECT_EQ(content.qiWaveform.amplitudes[0], version == 5 ? ion[0] : 4095 - ion[0]);
    }
}

TEST(TavoEvent, IncompleteEventsFromVersionSix) {
    // Only the mid-gain channel of an event that announces three kinds.
    TavoEventSpec spec;
    spec.version = 6;
    spec.header = EventHeaderWriter::withBlocks(1, 1, 1, 1, 7);
    spec.withoutHeaderPacket = true;
    spec.channels = {{T::midGainWaveform, tavoTestSamples(spec.header, T::midGainWaveform, 1)}};
    // Three bits announce three kinds of packet, but just mid gain is written, so the event cannot
    // become complete.
    spec.dataContent = 0x01 | 0x08 | 0x02;
    spec.aid = 0xABC;
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 5);
    EXPECT_FALSE(event.isComplete);
    EXPECT_FALSE(event.header);
    const auto pointer = event.extractContent();
    const auto& content = contentOf<TavoEventContent>(pointer);
    // The event number is carried by the packets too, so it survives the missing header, while the
    // instrument time falls back to 0.
    EXPECT_EQ(content.eventNumber, 7);
    EXPECT_EQ(content.instrumentTime, 0);
    // What remains is the FSW version and the aid, neither of which needs the header.
    ASSERT_EQ(content.instrumentValues.size(), 2u);
    EXPECT_EQ(content.instrumentValues[1].stringValue, "00000ABC");
    EXPECT_EQ(content.targetVoltage, 0.0);
    EXPECT_EQ(content.reflectronVoltage, 0.0);
    // Mid gain is in this list on purpose: its packets did arrive, yet without a header its
    // content waveform stays empty like the others. The defaults here are maximum 0 and factor
    // 1.0, unlike those of a channel that fails in a complete event.
    for (const auto* w : {&content.lowGainTof, &content.midGainTof, &content.highGainTof, &content.qiWaveform,
                          &content.qtWaveform, &content.qvWaveform}) {
        EXPECT_TRUE(w->amplitudes.empty());
        EXPECT_EQ(w->maximumDNvalue, 0);
        EXPECT_EQ(w->compressionFactor, 1.0);
    }
    for (size_t i = 10; i < 16; ++i) EXPECT_EQ(content.uuid.bytes()[i], 0);
    EXPECT_FALSE(content.polarityIsPositive);  // version 6 without header

    // The same packets marked as version 5 already fail in the constructor, before any extraction.
    spec.version = 5;
    EXPECT_EQ(failureText(tavoEventRecords(spec)),
              "Unsupported TAVO FSW version Incomplete events are only supported for FSW >= 6");
}

TEST(TavoEvent, ConstructionFailures) {
    EXPECT_EQ(constructionFailure({}), C::missingEventMetaData);

    // A complete event of version 5 that announces no header.
    auto headless = fullEvent(5, WaveformCoding::plain);
    headless.withoutHeaderPacket = true;
    // 0x7E leaves out the lowest bit, the one that announces the header. The set therefore counts
    // as complete without it, and construction gets as far as the header check instead of stopping
    // at the rule for incomplete events.
    headless.dataContent = 0x7E;
    EXPECT_EQ(constructionFailure(tavoEventRecords(headless)), C::missingEventHeader);

    // A packet of another family.
    auto records = tavoEventRecords(fullEvent(9, WaveformCoding::plain));
    const auto ruma = rumaEventRecords(RumaEventSpec{});
    // One foreign packet at the end of an otherwise complete set is enough to reject the whole
    // event.
    records.push_back(ruma.front());
    EXPECT_EQ(failureText(records), "Wrong TAVO Science Data Type Packets must be of TavoEventPacket type");
    EXPECT_EQ(failureText({}), "Missing event metadata");
}

TEST(TavoEvent, FirstGenerationsJoinTheirFragmentsInOrder) {
    auto spec = fullEvent(1, WaveformCoding::plain, EventHeaderWriter::withBlocks(1, 1, 1, 1, 9));
    // Small packets split the record into several fragments, so that reversing them below gives
    // the constructor something to sort.
    spec.packetBytes = 700;
    auto records = tavoEventRecords(spec);
    std::reverse(records.begin(), records.end());
    TavoEvent event(records, 1);
    // The joined record replaces the packets: from here on rawData is the source for extraction.
    EXPECT_TRUE(event.packets.empty());
    EXPECT_EQ(event.rawData, tavoJoinedRecord(spec));
    // The record: 3 × 320 + 3 × 6 + 4 words, read up to 4 words before its end.
    EXPECT_EQ(event.rawData.size(), 982u * 4);
    // packetLength counts 64 words more than rawData holds: 982 + 64 = 1046. Extraction checks the
    // two against each other.
    EXPECT_EQ(event.header->packetLength, 1046);
    event.extractFSW1();
    // Sixteen 10-bit samples fill a group of five 32-bit words, so 1024 samples take 64 × 5 = 320
    // words. Eight 12-bit samples fill three words, so the 16 samples of a slow channel take six.
    EXPECT_EQ(event.highGainAmplitudes.size(), 1024u);
    EXPECT_EQ(event.midGainAmplitudes, asInt(samplesOf(spec, T::midGainWaveform)));
    EXPECT_EQ(event.lsAdcCh1, asInt(samplesOf(spec, T::ionGridWaveform)));
    // The last group ends on the word just before the read limit: it is read.
    EXPECT_EQ(event.lsAdcCh2, asInt(samplesOf(spec, T::velocityGridWaveform)));

    // A fragment at position 0 without header, or none at all, is no complete event.
    auto withoutFirst = tavoEventRecords(spec);
    // Losing the first fragment makes the event incomplete, and an incomplete event of version 1
    // is refused as an unsupported version.
    withoutFirst.erase(withoutFirst.begin());
    EXPECT_EQ(constructionFailure(withoutFirst), C::unsupportedFSW);
}

TEST(TavoEvent, FirstGenerationRecordsShorterOrLongerThanTheirHeader) {
    auto spec = fullEvent(2, WaveformCoding::plain, EventHeaderWriter::withBlocks(1, 1, 1, 1, 9));
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 1);

    // Each case changes its own copy, so the damage of one does not reach the next.
    TavoEvent longer = event;
    // Four bytes are one word more than packetLength allows. The check throws before any high-gain
    // sample is stored.
    longer.rawData.insert(longer.rawData.end(), 4, 0);
    EXPECT_THROW(longer.extractFSW1(), ShardmillError);
    EXPECT_TRUE(longer.highGainAmplitudes.empty());

    // Without header and data every channel is empty.
    TavoEvent empty = event;
    empty.header.reset();
    empty.rawData.clear();
    // The old sample shows that extraction replaces what a field held before, even when there is
    // nothing to read.
    empty.highGainAmplitudes = {1};
    empty.extractFSW1();
    EXPECT_TRUE(empty.highGainAmplitudes.empty() && empty.lsAdcCh2.empty());

    // A header asking for more groups than the record holds ends the channels early.
    TavoEvent shorter = event;
    // One plus three fast blocks ask for 2048 samples, or 640 words, in each fast channel, more
    // than the record holds for three of them.
    shorter.header->hsPostTriggerBlocksNumber = 3;
    // (3928 + 256) / 4 = 1046 keeps the length check satisfied, so it is the group count alone
    // that exceeds the record.
    shorter.header->packetLength = int64_t(shorter.rawData.size() + 256) / 4;
    shorter.extractFSW1();
    EXPECT_EQ(shorter.highGainAmplitudes.size(), 1024u + 1024u);
    // The record stores high gain, low gain and then mid gain. After 640 words of high gain, 982 -
    // 4 - 640 = 338 words remain before the read limit, enough for 67 groups of five, which gives
    // 1072 samples. Three words are then left: too few for a mid-gain group, enough for one target
    // group.
    EXPECT_EQ(shorter.lowGainAmplitudes.size(), 16u * ((982 - 4 - 128 * 5) / 5));
    EXPECT_TRUE(shorter.midGainAmplitudes.empty());
    EXPECT_FALSE(shorter.lsAdcCh0.empty());
}

TEST(TavoEvent, FirstGenerationGroupsAreCutFromTheTop) {
    auto spec = fullEvent(1, WaveformCoding::plain, EventHeaderWriter::withBlocks(1, 1, 1, 1, 9));
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 1);
    std::fill(event.rawData.begin(), event.rawData.end(), 0);
    // The first 10-bit group: only the top ten bits of its first word.
    event.rawData[0] = 0xFF;
    event.rawData[1] = 0xC0;
    // The first 12-bit group (after 3 × 320 words): only bit 20 of its first word.
    event.rawData[960 * 4 + 1] = 0x10;
    event.extractFSW1();
    EXPECT_EQ(event.highGainAmplitudes[0], 1023);
    for (int k = 1; k < 16; ++k) EXPECT_EQ(event.highGainAmplitudes[size_t(k)], 0);
    EXPECT_EQ(event.lsAdcCh0[0], 1);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(event.lsAdcCh0[size_t(k)], 0);
}

TEST(TavoEvent, UnannouncedPacketsAndDamagedChannels) {
    // Version 4 stops at an unannounced packet; extraction keeps it as an issue.
    auto spec = fullEvent(4, WaveformCoding::plain);
    spec.channels.erase(spec.channels.begin() + 1);  // no mid gain
    // 0x5F has six bits set, and six kinds arrive: the header and five channels. The counts agree,
    // so the event passes as complete although the announced kinds are not those delivered.
    spec.dataContent = 0x7F & ~0x20;                 // mid gain announced instead of target
    auto records = tavoEventRecords(spec);
    TavoEvent v4(records, 1);
    ASSERT_TRUE(v4.isComplete);
    try {
        // A copy takes the direct call, so v4 is still untouched when extractContent meets the
        // same failure below.
        TavoEvent copy = v4;
        copy.extractFSW3();
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), C::missingEventPacket);
        EXPECT_EQ(error.text().rfind("Content: ", 0), 0u);
    }
    // Called this way, the error does not reach the caller but ends up in issues, and no high-gain
    // samples are stored.
    v4.extractContent();
    ASSERT_EQ(v4.issues.size(), 1u);
    EXPECT_TRUE(v4.highGainAmplitudes.empty());

    // Version 5 records it first and decodes the channels all the same.
    spec.version = 5;
    records = tavoEventRecords(spec);
    TavoEvent v5(records, 1);
    v5.extractContent();
    ASSERT_EQ(v5.issues.size(), 1u);
    EXPECT_EQ(v5.issues[0].errorCase(), C::missingEventPacket);
    EXPECT_EQ(v5.highGainAmplitudes, asInt(samplesOf(spec, T::highGainWaveform)));
    // The target channel was not announced, yet its packets are decoded.
    EXPECT_EQ(v5.lsAdcCh0, asInt(samplesOf(spec, T::targetWaveform)));
}

TEST(TavoEvent, AFailingChannelCostsOnlyItself) {
    auto spec = fullEvent(5, WaveformCoding::plain);
    auto records = tavoEventRecords(spec);
    // Drop the second high-gain fragment: a gap the set does not notice.
    int highFragments = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& p = dynamic_cast<const TavoEventPacket&>(*records[i]);
        // The counter advances for high-gain packets alone, because && skips the increment for
        // other types. Leaving the loop right after the erase keeps the index from being used on
        // the shifted list.
        if (p.metaData().dataType == T::highGainWaveform && ++highFragments == 2) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    TavoEvent event(records, 1);
    const auto pointer = event.extractContent();
    ASSERT_EQ(event.issues.size(), 1u);
    EXPECT_EQ(event.issues.back().errorCase(), C::fragmentMergingError);
    // With 900 words to a fragment, losing the second one leaves a jump from 900 to 1800, the two
    // positions named in the text.
    EXPECT_EQ(event.issues.back().text(), "Event #33 highGainWaveform fragment position 900 should be 1800");
    EXPECT_TRUE(event.highGainAmplitudes.empty());
    for (T type : allChannels) {
        if (type != T::highGainWaveform) {
            EXPECT_EQ(event.*fieldOf(type), asInt(samplesOf(spec, type)));
        }
    }
    const auto& content = contentOf<TavoEventContent>(pointer);
    EXPECT_EQ(content.issues.size(), 1u);
    EXPECT_TRUE(content.highGainTof.amplitudes.empty());
    // A channel that failed in a complete event keeps its 10-bit maximum of 1023 and gets factor
    // 0.0, which tells it from one without a header.
    EXPECT_EQ(content.highGainTof.maximumDNvalue, 1023);
    EXPECT_EQ(content.highGainTof.compressionFactor, 0.0);

    // Version 3 stops at the failing channel; the channels before it stay stored.
    spec.version = 3;
    spec.coding = WaveformCoding::plain;
    records = tavoEventRecords(spec);
    int midFragments = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& p = dynamic_cast<const TavoEventPacket&>(*records[i]);
        if (p.metaData().dataType == T::midGainWaveform && ++midFragments == 2) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    TavoEvent v3(records, 1);
    v3.extractContent();
    ASSERT_EQ(v3.issues.size(), 1u);
    EXPECT_EQ(v3.highGainAmplitudes, asInt(samplesOf(spec, T::highGainWaveform)));
    EXPECT_EQ(v3.highGainAmplitudesCompression, 1.0);
    // Mid gain fails before low gain has its turn, so low gain is not decoded even though its own
    // packets are intact.
    EXPECT_TRUE(v3.lowGainAmplitudes.empty());
}

TEST(TavoEvent, ChannelWithoutWholeWordsHasNoCompressionFactor) {
    auto spec = fullEvent(9, WaveformCoding::rice, EventHeaderWriter::withBlocks(1, 1, 1, 1, 2));
    auto records = tavoEventRecords(spec);
    // Cut the ion-grid fragment down to two bytes.
    for (auto& record : records) {
        auto& p = dynamic_cast<TavoEventPacket&>(*record);
        // Two bytes do not fill one word, so there is nothing to form a ratio from and the event's
        // factor becomes NaN. The content turns that into an absent value. The packet is changed
        // in place, so this must happen before the event is built.
        if (p.metaData().dataType == T::ionGridWaveform) p.setData({0x12, 0x34});
    }
    TavoEvent event(records, 1);
    const auto pointer = event.extractContent();
    EXPECT_TRUE(std::isnan(event.lsAdcCh1Compression));
    const auto& content = contentOf<TavoEventContent>(pointer);
    EXPECT_FALSE(content.qiWaveform.compressionFactor);
    const std::string json = Support::JSONEncoder().encode(content);  // no NaN reaches the coded form
    EXPECT_NE(json.find("\"qiWaveform\":{\"amplitudes\":[],"), std::string::npos);
}

TEST(TavoEvent, AnOutOfRangeChargeSampleFailsTheContent) {
    auto spec = fullEvent(9, WaveformCoding::plain, EventHeaderWriter::withBlocks(1, 1, 1, 1, 2));
    // 4095 - 5000 = -905 lies below the 12-bit range. Unlike a channel that cannot be decoded,
    // this is thrown by extractContent and not collected as an issue.
    spec.channels[3].samples[0] = 5000;  // target, inverted with a positive polarity
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 1);
    try {
        event.extractContent();
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), C::invalidEventContent);
    }
}

TEST(TavoEvent, RawFlashRamRecords) {
    auto header = EventHeaderWriter::withBlocks(1, 1, 1, 1, 4);
    // 196613 = 3 × 65536 + 5: three seconds and five steps of 20 µs, hence 3.0001.
    header.fields.timestamp = 196613;
    auto spec = fullEvent(1, WaveformCoding::plain, header);
    const auto records = tavoEventRecords(spec);
    TavoEvent event(records, 6);
    EXPECT_DOUBLE_EQ(event.instrumentTime(), 3.0001);
    const auto first = event.extractFlashRamContent();
    // The second extraction returns a new identifier: raw records do not derive theirs from aid
    // and event number as decoded content does.
    const auto second = event.extractFlashRamContent();
    const auto& raw = contentOf<TavoRawEventDTO>(first);
    EXPECT_EQ(raw.data, event.rawData);
    EXPECT_EQ(raw.header.size(), 64u);
    EXPECT_EQ(raw.eventNumber, 4);
    EXPECT_EQ(raw.eventCount, 6);
    EXPECT_NE(raw.uuid, contentOf<TavoRawEventDTO>(second).uuid);
    const std::string json = Support::JSONEncoder().encode(raw);
    EXPECT_EQ(json.rfind("{\"instrument\":0,\"uuid\":\"" + raw.uuid.uuidString() + "\",\"eventNumber\":4,", 0), 0u);
    EXPECT_NE(json.find(",\"eventCount\":6}"), std::string::npos);

    // 557 words of packet length: 1972 bytes of record.
    TavoEvent sized = event;
    sized.header->packetLength = 557;
    // (557 - 64) words × 4 bytes = 1972. The size must match exactly, so a single extra byte makes
    // the extraction throw.
    sized.rawData.assign(1972, 1);
    EXPECT_EQ(contentOf<TavoRawEventDTO>(sized.extractFlashRamContent()).data.size(), 1972u);
    sized.rawData.push_back(1);
    EXPECT_THROW(sized.extractFlashRamContent(), ShardmillError);

    const auto v3 = tavoEventRecords(fullEvent(3, WaveformCoding::plain));
    try {
        TavoEvent(v3, 1).extractFlashRamContent();
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), C::notAvailableForFSW);
        EXPECT_EQ(error.text(), "Raw flash ram data cannot be extracted for FSW > 2, have FSW version 3");
    }
}

TEST(TavoEvent, DebugLinesOfTheContent) {
    const auto& logger = ShardmillLogger::logger();
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    // The bare message is kept, without time or level, so the tests on line beginnings below can
    // hold.
    sink->set_pattern("%v");
    const auto level = logger->level();
    // The logger is shared by the whole process. The sink is added last so that pop_back removes
    // this one again, and both sink and level are restored before the first assertion can leave
    // the test.
    logger->sinks().push_back(sink);
    logger->set_level(spdlog::level::debug);

    auto header = EventHeaderWriter::withBlocks(2, 1, 2, 1, 5);
    header.fields.triggerOffset = 4;
    auto spec = fullEvent(9, WaveformCoding::plain, header);
    const auto records = tavoEventRecords(spec);
    TavoEvent(records, 1).extractContent();

    logger->sinks().pop_back();
    logger->set_level(level);
    std::vector<std::string> lines;
    for (const auto& line : sink->last_formatted()) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // Other debug lines may land in the same sink; those carrying this marker are the ones
        // counted.
        if (text.find("init(from:)") != std::string::npos) lines.push_back(text);
    }
    ASSERT_EQ(lines.size(), 4u);
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_EQ(lines[0].rfind("TavoEvent.init(from:).", 0), 0u);
    // Two blocks before the trigger and one after, at about 1.97 µs each.
    EXPECT_NE(lines[0].find(" TOF pre: 3.9384615384615387µs post: 1.9692307692307693µs oofset: "), std::string::npos)
        << lines[0];
    EXPECT_TRUE(endsWith(lines[1], " TOF  #pre: 1024  #post: 512  #samples: 1536")) << lines[1];
    EXPECT_EQ(lines[2].rfind("TavoRawData.init(from:).", 0), 0u);
    // The slow channels count 8 samples to a block: 2 × 8 = 16 before the trigger and 1 × 8 after
    // it.
    EXPECT_TRUE(endsWith(lines[3], " CSA  #pre: 16  #post: 8  #samples: 24 lsAdcCh0: 24")) << lines[3];
}

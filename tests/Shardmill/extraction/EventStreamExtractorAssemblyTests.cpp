/*
 * Runs written telemetry through extraction up to finished event contents, mostly from a file on
 * disk through an Extractor and once by calling the assembly directly. The tests write events that
 * are good, damaged or cut short, then check which contents come out, in which order, and which
 * report lines explain the missing ones. A damaged event is skipped and the stream goes on, while
 * a request that the data's version cannot serve throws. Results, reports and handler data are
 * read after the extractor has been joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "Shardmill/event/RumaEventContent.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/event/TavoRawEventDTO.hpp"
#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "TelemetryWriter/RumaEventWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace Shardmill;
using namespace TelemetryWriter;

namespace {

struct Extraction {
    ExtractionResult result;
    std::vector<std::string> reports;
};

// The temporary directory lives until the function returns, so the file exists during the whole
// extraction. The report callback writes into the local extraction by reference, which is why the
// extractor is joined before that object is handed back.
Extraction extractFile(InstrumentType instrument, const TelemetryFile& file) {
    TemporaryDirectory directory;
    const auto path = file.write(directory / "events.bin");
    Extraction extraction;
    Extractor extractor(instrument);
    auto future = extractor.extract(path, 0, {}, false, false, false,
                                    [&](const std::string& line) { extraction.reports.push_back(line); });
    extraction.result = future.get();
    extractor.join();
    return extraction;
}

bool reported(const Extraction& extraction, const std::string& line) {
    return std::find(extraction.reports.begin(), extraction.reports.end(), line) != extraction.reports.end();
}

// Compares the beginning alone, for report lines whose end the test does not spell out.
bool reportedStart(const Extraction& extraction, const std::string& start) {
    return std::any_of(extraction.reports.begin(), extraction.reports.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Two plus two fast blocks give 2048 samples and three plus three slow blocks give 48. The event
// number also feeds the sample generator, so a mix-up between events would show in the amplitudes.
TavoEventSpec tavoEvent(int version, WaveformCoding coding, int64_t eventNumber) {
    TavoEventSpec spec;
    spec.version = version;
    spec.coding = coding;
    spec.header = EventHeaderWriter::withBlocks(2, 2, 3, 3, eventNumber);
    spec.channels = tavoTestChannels(spec.header, uint32_t(eventNumber));
    spec.fragmentWords = 500;
    return spec;
}

// A count below the number of packets leaves the event cut short in the file; the default writes
// the whole event, since the count is capped at the list size.
void addPackets(TelemetryFile& file, const std::vector<std::vector<uint8_t>>& packets, size_t count = SIZE_MAX) {
    for (size_t i = 0; i < std::min(count, packets.size()); ++i) file.packet(packets[i]);
}

} // namespace

TEST(EventStreamExtractorAssembly, AWrittenTavoFileYieldsItsEventsAndSkipsTheBrokenOnes) {
    const auto good = tavoEvent(9, WaveformCoding::rice, 1);
    auto damaged = tavoEvent(9, WaveformCoding::plain, 2);
    // Inverting the target gives 4095 - 5000 = -905, which no content can take. Decoding succeeds
    // and the failure comes with the content.
    damaged.channels[3].samples[5] = 5000;  // a target sample beyond 12 bits
    const auto packed = tavoEvent(5, WaveformCoding::packed, 3);
    auto partial = tavoEvent(6, WaveformCoding::rice, 4);
    auto early = tavoEvent(5, WaveformCoding::plain, 5);

    TelemetryFile file;
    addPackets(file, tavoEventPackets(good));
    addPackets(file, tavoEventPackets(damaged));
    addPackets(file, tavoEventPackets(packed));
    addPackets(file, tavoEventPackets(partial), 3);  // incomplete at the end of the file
    addPackets(file, tavoEventPackets(early), 2);    // incomplete, and of a version that cannot take it
    const auto extraction = extractFile(InstrumentType::tavo, file);

    const auto& events = extraction.result.events;
    // Five events go in. The second and fifth are skipped, and the partial fourth still leaves
    // because version 6 may be incomplete.
    ASSERT_EQ(events.size(), 3u);
    const auto& first = dynamic_cast<const TavoEventContent&>(*events[0]);
    const auto& second = dynamic_cast<const TavoEventContent&>(*events[1]);
    const auto& third = dynamic_cast<const TavoEventContent&>(*events[2]);
    EXPECT_EQ(first.eventNumber, 1);
    EXPECT_EQ(second.eventNumber, 3);
    EXPECT_EQ(third.eventNumber, 4);
    EXPECT_FALSE(third.isComplete);
    // Compared sample by sample with ASSERT, so a wrong channel stops at its first difference
    // instead of printing thousands.
    for (size_t i = 0; i < good.channels[0].samples.size(); ++i)
        ASSERT_EQ(first.highGainTof.amplitudes[i], good.channels[0].samples[i]);
    for (size_t i = 0; i < packed.channels[2].samples.size(); ++i)
        ASSERT_EQ(second.lowGainTof.amplitudes[i], packed.channels[2].samples[i]);
    EXPECT_GT(*first.midGainTof.compressionFactor, 1.0);

    EXPECT_TRUE(reported(extraction, "Event #2 skipped: Invalid event data container"));
    EXPECT_TRUE(reported(extraction,
                         "Event #5 skipped: Unsupported TAVO FSW version Incomplete events are only supported for FSW >= 6"));
    // The 2048 samples are the four fast blocks of events 1 and 4; report lines of the channel
    // decoder travel through the same handler as the skip messages.
    EXPECT_TRUE(reportedStart(extraction, " Extracted compressed waveform highGainWaveform with 2048 samples"));
}

TEST(EventStreamExtractorAssembly, FirstGenerationFilesYieldTheirEvents) {
    TelemetryFile file;
    std::vector<TavoEventSpec> specs;
    for (int n = 1; n <= 3; ++n) {
        // The middle event is of version 2 and its neighbours of version 1, so one file mixes both
        // early versions.
        auto spec = tavoEvent(n == 2 ? 2 : 1, WaveformCoding::plain, n);
        // Each record spans several packets, so the events have to be joined again from their
        // fragments.
        spec.packetBytes = 1000;
        addPackets(file, tavoEventPackets(spec));
        specs.push_back(spec);
    }
    const auto extraction = extractFile(InstrumentType::tavo, file);
    ASSERT_EQ(extraction.result.events.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        const auto& content = dynamic_cast<const TavoEventContent&>(*extraction.result.events[n]);
        EXPECT_EQ(content.eventNumber, int64_t(n + 1));
        const auto& mid = specs[n].channels[1].samples;
        ASSERT_EQ(content.midGainTof.amplitudes.size(), mid.size());
        for (size_t i = 0; i < mid.size(); ++i) ASSERT_EQ(content.midGainTof.amplitudes[i], mid[i]);
        EXPECT_TRUE(content.issues.empty());
    }
}

TEST(EventStreamExtractorAssembly, AWrittenRumaFileYieldsItsEvents) {
    RumaEventSpec first;
    first.header = EventHeaderWriter::withBlocks(1, 2, 2, 2, 11);
    first.coding = WaveformCoding::rice;
    // Two channels are enough here: the event is complete once the kinds it announces have
    // arrived, not when all possible channels have.
    for (auto type : {RumaSciDataType::highGainWaveform, RumaSciDataType::ionGridWaveform})
        first.channels.push_back({type, rumaTestSamples(first.header, type, 3)});
    RumaEventSpec second = first;
    second.header.fields.eventNumber = 12;
    second.coding = WaveformCoding::packed;

    TelemetryFile file;
    addPackets(file, rumaEventPackets(first));
    // Two packets of the second event leave it incomplete at the end of the file.
    addPackets(file, rumaEventPackets(second), 2);
    const auto extraction = extractFile(InstrumentType::ruma, file);
    ASSERT_EQ(extraction.result.events.size(), 1u);
    const auto& content = dynamic_cast<const RumaEventContent&>(*extraction.result.events[0]);
    EXPECT_EQ(content.eventNumber, 11);
    const auto& ion = first.channels[1].samples;
    ASSERT_EQ(content.qiWaveform.amplitudes.size(), ion.size());
    // This instrument's ion grid is inverted, so a written 0 is read as 4095.
    for (size_t i = 0; i < ion.size(); ++i) EXPECT_EQ(content.qiWaveform.amplitudes[i], 4095 - ion[i]);
    // The number in the message counts the events handed to the assembly: this is the second,
    // although its header says 12.
    EXPECT_TRUE(reported(extraction, "Event #2 skipped: Wrong RUMA event data length"));
}

TEST(EventStreamExtractorAssembly, RawFlashRamRecordsOnlyForTheFirstGenerations) {
    auto first = tavoEvent(1, WaveformCoding::plain, 1);
    // The last argument asks for the raw record instead of decoded channels. The report handler
    // may be null.
    const auto raw = EventStreamExtractor::assemble(tavoEventRecords(first), 1, nullptr, true);
    ASSERT_NE(dynamic_cast<const TavoRawEventDTO*>(raw.get()), nullptr);
    // Asking for raw records of newer data is no damage of one event: it ends the stream.
    try {
        EventStreamExtractor::assemble(tavoEventRecords(tavoEvent(9, WaveformCoding::plain, 2)), 2, nullptr, true);
        FAIL();
    } catch (const ShardmillError& error) {
        // The error leaves assemble instead of being turned into a skip message, as the damaged
        // events of the other tests are.
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::notAvailableForFSW);
    }
}

TEST(EventStreamExtractorAssembly, HandlersSeeEverythingThatIsNotKept) {
    TelemetryFile file;
    const auto good = tavoEventPackets(tavoEvent(9, WaveformCoding::rice, 1));
    addPackets(file, good);
    auto damaged = tavoEvent(9, WaveformCoding::plain, 2);
    damaged.channels[3].samples[5] = 5000;
    addPackets(file, tavoEventPackets(damaged));
    TemporaryDirectory directory;
    const auto path = file.write(directory / "events.bin");

    Extractor extractor(InstrumentType::tavo);
    // With both switches off the result lists stay empty, and the handlers are the one way to see
    // packets and events.
    extractor.keepsPackets = extractor.keepsEvents = false;
    size_t packets = 0;
    std::vector<int64_t> events;
    std::vector<std::string> skipped;
    // The handlers write to locals of this test by reference, so the extractor must be joined
    // before those are read or go out of scope.
    extractor.packetHandler = [&](const PacketPointer&) { ++packets; };
    extractor.eventHandler = [&](const InstrumentEventContentPointer& content) {
        events.push_back(dynamic_cast<const TavoEventContent&>(*content).eventNumber);
    };
    // Heard without a report handler for the call.
    extractor.skippedEventHandler = [&](const std::string& line) { skipped.push_back(line); };
    auto future = extractor.extract(path, 0, {}, false, false, false);
    const auto result = future.get();
    extractor.join();

    EXPECT_TRUE(result.packets.empty());
    EXPECT_TRUE(result.events.empty());
    // Packets of the damaged event are counted too: they are passed on before anyone knows whether
    // their event can be assembled.
    EXPECT_EQ(packets, good.size() + tavoEventPackets(damaged).size());
    EXPECT_EQ(events, std::vector<int64_t>{1});
    EXPECT_EQ(skipped, std::vector<std::string>{"Event #2 skipped: Invalid event data container"});
}

/*
 * Runs the extraction front ends on telemetry built in memory, written to a temporary file or
 * served over a loopback connection. Extractor hands packets, events and warnings back through a
 * future, PacketExtractor publishes packets on a subject or through a future, and EventExtractor
 * makes events from such a subject or from a list. A read that fails ends its future with an
 * ExtractionFailure, which also holds what was read before the error. Handlers and sinks write to
 * locals of the test from the worker thread, so a test waits for the end and joins before it reads
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "Network/LoopbackServer.hpp"
#include "Shardmill/extraction/EventExtractor.hpp"
#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/extraction/PacketExtractor.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Support/core/streams/InputStream.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace Shardmill;
using TelemetryWriter::TelemetryFile;

namespace {

// Builds a packet with a 12-byte body in which each byte is the low byte of count, so count 1
// gives twelve 0x01 and count 300 gives twelve 44 (300 - 256).
std::vector<uint8_t> ruma(uint16_t apid, uint16_t count) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = apid;
    spec.sequenceCount = count;
    spec.body.assign(12, static_cast<uint8_t>(count));
    return TelemetryWriter::rumaPacket(spec);
}

// Builds a science packet that announces members fragments but carries one block of eight zero
// bytes. With members above 1, a single call therefore gives an event that still lacks fragments.
std::vector<uint8_t> rumaScience(uint16_t eventNumber, uint8_t members, uint16_t count) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x590;
    spec.sequenceCount = count;
    TelemetryWriter::RumaMetadataSpec metadata;
    metadata.aid = 77;
    metadata.eventNumber = eventNumber;
    // Sets one low bit for each announced fragment: members 1 gives 1, members 2 gives (1 << 2) -
    // 1 = 3. The byte has room for eight fragments; the cast would cut off a ninth bit.
    metadata.dataContent = static_cast<uint8_t>((1u << members) - 1);
    return TelemetryWriter::rumaSciencePacket(spec, metadata, std::vector<uint8_t>(8, 0));
}

// The body is left at the spec's default, so the size of this packet need not match that of
// ruma(). Offsets in the tests are summed from the good packets in front of it.
std::vector<uint8_t> badCRC(uint16_t count) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x586;
    spec.sequenceCount = count;
    spec.corruptCRC = true;
    return TelemetryWriter::rumaPacket(spec);
}

// std::future::get takes the value out and leaves the future without a state, so a future can go
// through get or failureOf once. A stored exception is thrown again here.
template <typename T>
T get(std::future<T>& future) {
    return future.get();
}

// Turns the expected exception into a value, so that a test can look at both its error case and
// its partial result. Only ExtractionFailure is caught: any other exception leaves this function
// and fails the test where it was called.
template <typename T>
ExtractionFailure failureOf(std::future<T>& future) {
    try {
        get(future);
    } catch (const ExtractionFailure& failure) {
        return failure;
    }
    // Reached when the read succeeded. ADD_FAILURE marks the test as failed but goes on, so
    // something must still be returned; a caller that expects a cancellation cannot pass by
    // accident, because the failure is already recorded.
    ADD_FAILURE() << "no failure";
    return ExtractionFailure(ShardmillError::cancellationError(), {});
}

// Each test joins the worker of every read it started before it ends.
struct FrontEndFixture : testing::Test {
    // Each write goes to the same file name. A test that writes twice must have finished reading
    // the first file, which is why the joins come before the second write.
    TelemetryWriter::TemporaryDirectory directory;
    std::filesystem::path write(const TelemetryFile& file) { return file.write(directory / "telemetry.bin"); }
};

} // namespace

TEST_F(FrontEndFixture, ExtractorReturnsPacketsEventsAndWarnings) {
    TelemetryFile file;
    // The last three bytes are half of a six-byte CCSDS primary header. Their first word, 0x0D85,
    // has APID 0x0D85 & 0x7FF = 0x585, so they look like the start of a packet whose length is
    // still to come.
    file.head(6).packet(ruma(0x585, 1)).packet(ruma(0x561, 2)).packet(ruma(0x586, 3)).bytes(std::vector<uint8_t>{0x0D, 0x85, 0xC0});
    Extractor extractor(InstrumentType::ruma);
    std::vector<double> progress;
    // Attached before the read starts, so that the first value, 0.0, is among those collected.
    auto observation = extractor.fractionCompletedSubject->sink([&](const double& value) { progress.push_back(value); });
    std::vector<std::string> reports;
    auto future = extractor.extract(write(file), 6, {}, false, false, false,
                                    [&](const std::string& line) { reports.push_back(line); });
    const auto result = get(future);
    // After the join no worker adds to progress or reports, so both can be read here without a
    // lock.
    extractor.join();
    ASSERT_EQ(result.packets.size(), 3u);
    // Packet numbers start at 1, so index 2 carries number 3.
    EXPECT_EQ(result.packets[2]->packetCount(), 3);
    EXPECT_TRUE(result.events.empty());
    ASSERT_EQ(result.warnings.size(), 1u);
    // The cut-off packet starts after the head and the three whole packets.
    const int64_t cutOffAt = int64_t(6 + ruma(0x585, 1).size() + ruma(0x561, 2).size() + ruma(0x586, 3).size());
    EXPECT_EQ(result.warnings[0], "Incomplete packet after #3 at the end of the file (byte " +
                                      std::to_string(cutOffAt) + ")");
    EXPECT_EQ(reports.front(), "Skipped the first 6 bytes");
    // The skipped head is a notice and the cut-off packet a warning. The report handler hears more
    // than the notices keep: the lines for the packets go to it as well.
    EXPECT_EQ(result.notices, std::vector<std::string>{"Skipped the first 6 bytes"});
    // A cut-off end is not a failure, so no failure position is set although a warning names a
    // byte.
    EXPECT_FALSE(result.failedAt);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_DOUBLE_EQ(progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(FrontEndFixture, AReadFailureHandsBackWhatCameBeforeIt) {
    TelemetryFile file;
    // 0x590 - 0xB is 0x585 again. The fourth packet is valid but lies behind the damaged one, so a
    // partial result of more than two packets would show that the read went on after the error.
    file.packet(ruma(0x585, 1)).packet(ruma(0x590 - 0xB, 2)).packet(badCRC(3)).packet(ruma(0x585, 4));
    Extractor extractor(InstrumentType::ruma);
    auto future = extractor.extract(write(file), 0, {}, false, false, false);
    const auto failure = failureOf(future);
    extractor.join();
    EXPECT_EQ(failure.errorCase(), ShardmillError::Case::wrongPacketCRC);
    ASSERT_EQ(failure.partial().packets.size(), 2u);
    EXPECT_EQ(failure.partial().packets[1]->sequenceCount(), 2);
    // The read names the packet it failed on and where it starts in the file.
    const PacketPosition third{3, int64_t(ruma(0x585, 1).size() + ruma(0x590 - 0xB, 2).size())};
    EXPECT_EQ(failure.partial().failedAt, third);

    // The same file is read again through the other front end, which must fail in the same way and
    // keep the same two packets.
    PacketExtractor packets(InstrumentType::ruma);
    auto packetFuture = packets.extractAsync(directory / "telemetry.bin", 0, {}, false, false, false);
    const auto packetFailure = failureOf(packetFuture);
    packets.join();
    EXPECT_EQ(packetFailure.errorCase(), ShardmillError::Case::wrongPacketCRC);
    EXPECT_EQ(packetFailure.partial().packets.size(), 2u);
}

TEST_F(FrontEndFixture, AnEventThatCannotBeAssembledIsReportedAndSkipped) {
    // An event announcing two fragments that never gets its second cannot be
    // assembled; it is reported and left out, and the read goes on.
    TelemetryFile file;
    // The science packet has event number 4 and data content 3, for two fragments. The report
    // below says "Event #1", so the number in it is not the event number from the packet.
    file.packet(ruma(0x585, 1)).packet(rumaScience(4, 2, 2)).packet(ruma(0x586, 3));
    Extractor extractor(InstrumentType::ruma);
    std::vector<std::string> reports;
    auto future = extractor.extract(write(file), 0, {}, false, false, false,
                                    [&](const std::string& line) { reports.push_back(line); });
    const auto result = get(future);
    extractor.join();
    // Leaving out the event does not take its science packet out of the packet list.
    EXPECT_EQ(result.packets.size(), 3u);
    EXPECT_TRUE(result.events.empty());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "Event #1 skipped: Wrong RUMA event data length"),
              reports.end());
}

TEST_F(FrontEndFixture, SetUpFailures) {
    Extractor extractor(InstrumentType::ruma);
    // A missing path does not make this call throw: the error comes through the future, as errors
    // found later in a read do.
    auto noURL = extractor.extract(std::nullopt, 0, {}, false, false, false);
    EXPECT_EQ(failureOf(noURL).errorCase(), ShardmillError::Case::invalidURL);

    TelemetryFile file;
    file.packet(ruma(0x585, 1));
    // The file holds a single 0x585 packet, so the search for a science packet runs to the end
    // without a match and no packet is read.
    auto noStart = extractor.extract(write(file), 0, {PacketType(RumaPacketType::sciData)}, false, false, false);
    const auto failure = failureOf(noStart);
    EXPECT_EQ(failure.errorCase(), ShardmillError::Case::didNotFoundStartPackage);
    EXPECT_TRUE(failure.partial().packets.empty());

    PacketExtractor packets(InstrumentType::ruma);
    // This form returns no future that could carry the error, so a missing path is thrown to the
    // caller directly.
    EXPECT_THROW(packets.extract(std::nullopt, 0, {}, false, false, false), ShardmillError);
}

TEST_F(FrontEndFixture, PacketExtractorPublishesThenEnds) {
    TelemetryFile file;
    for (uint16_t i = 1; i <= 5; ++i) file.umsPacket(ruma(0x585, i));
    PacketExtractor extractor(InstrumentType::ruma);
    std::vector<PacketPointer> received;
    // A promise takes one value. If the subject ended twice, the second set_value would throw.
    std::promise<bool> ended;
    auto subscription =
        extractor.packetSubject->sink([&](const PacketPointer& p) { received.push_back(p); },
                                      [&](const Support::Completion& c) { ended.set_value(c.isFailure()); });
    extractor.extract(write(file), 0, {}, false, true, false);
    // Taking the future after the read has started loses nothing: the promise keeps the value even
    // if the end has already come.
    auto future = ended.get_future();
    EXPECT_FALSE(get(future));
    extractor.join();
    EXPECT_EQ(received.size(), 5u);
    EXPECT_TRUE(extractor.warnings().empty());

    // A subscriber attached after the end receives the end at once and no packet.
    bool lateEnd = false;
    auto late = extractor.packetSubject->sink([&](const PacketPointer&) { ADD_FAILURE(); },
                                              [&](const Support::Completion&) { lateEnd = true; });
    // Checked directly after sink returns, with no waiting, so the end has to be delivered inside
    // the sink call on this thread.
    EXPECT_TRUE(lateEnd);
}

TEST_F(FrontEndFixture, EventExtractorOnAPacketPublisher) {
    TelemetryFile file;
    file.packet(ruma(0x585, 1)).packet(ruma(0x586, 2));
    PacketExtractor packets(InstrumentType::ruma);
    EventExtractor events(InstrumentType::ruma, Support::Date());
    // The event extractor must subscribe before the packets start. A subscriber that comes late
    // gets the end but not the packets that were published before it.
    auto future = events.extractAsync(*packets.packetSubject);
    packets.extract(write(file), 0, {}, false, false, false);
    // Neither packet is a science packet, so the events finish with an empty list and not with an
    // error.
    EXPECT_TRUE(get(future).empty());
    packets.join();

    // A failing publisher fails the events at once.
    TelemetryFile broken;
    broken.packet(ruma(0x585, 1)).packet(badCRC(2));
    PacketExtractor failingPackets(InstrumentType::ruma);
    EventExtractor failingEvents(InstrumentType::ruma, Support::Date());
    // A fresh pair of extractors is used, since the first subject has already ended. The good
    // packet ahead of the damaged one does not turn the failure into a partial success.
    auto failingFuture = failingEvents.extractAsync(*failingPackets.packetSubject);
    failingPackets.extract(write(broken), 0, {}, false, false, false);
    EXPECT_EQ(failureOf(failingFuture).errorCase(), ShardmillError::Case::wrongPacketCRC);
    failingPackets.join();
}

TEST_F(FrontEndFixture, EventExtractorOnAList) {
    TelemetryWriter::QorPacketSpec spec;
    spec.apid = 0x6C1;
    spec.data.assign(4, 0);
    // The typed packet is made directly from the CCSDS bytes, without a packet extractor in
    // between. Its four zero data bytes yield no event.
    const PacketPointer qorScience =
        std::make_shared<QorSciencePacket>(*CCSDS::fromBytes(TelemetryWriter::qorPacket(spec)));
    EventExtractor extractor(InstrumentType::qor, Support::Date());
    EXPECT_TRUE(extractor.extractEvents({qorScience}).empty());

    const PacketPointer incomplete = std::make_shared<RumaSciDataPacket>(*CCSDS::fromBytes(rumaScience(1, 2, 1)));
    EXPECT_TRUE(extractor.extractEvents({incomplete}).empty());  // reported and skipped

    std::optional<Support::Completion> end;
    auto subscription = extractor.eventSubject->sink([](const InstrumentEventContentPointer&) {},
                                                     [&](const Support::Completion& c) { end = c; });
    // The list form delivers its end before it returns: end is checked on the next line without a
    // future or a join.
    extractor.extract(std::vector<PacketPointer>{qorScience});
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->isFailure());
}

// A stop request ends the read after the packet at hand: the future fails
// with the cancellation and keeps what was read before it.
TEST_F(FrontEndFixture, AStopRequestEndsTheReadWithACancellation) {
    TelemetryFile file;
    for (uint16_t count = 1; count <= 2000; ++count) file.packet(ruma(0x585, count));
    Extractor extractor(InstrumentType::ruma);
    // The two promises form a handshake. firstSeen tells the test that the worker is inside the
    // handler of packet 1, and stopAsked lets the worker go on; without them the read could pass
    // many packets before the request arrives.
    std::promise<void> firstSeen, stopAsked;
    auto stopped = stopAsked.get_future().share();
    int seen = 0;
    extractor.packetHandler = [&](const PacketPointer&) {
        // Later packets must return here, because a second firstSeen.set_value would throw. The
        // count then still shows how far the read went.
        if (++seen != 1) return;
        firstSeen.set_value();
        stopped.wait();
    };
    auto future = extractor.extract(write(file), 0, {}, false, false, false);
    firstSeen.get_future().wait();
    // The request has to come before the release. In the other order the worker could take packet
    // 2 before it sees the request, and the counts of 1 below would depend on timing.
    extractor.requestStop();
    stopAsked.set_value();
    const auto failure = failureOf(future);
    extractor.join();
    EXPECT_EQ(failure.errorCase(), ShardmillError::Case::cancellationError);
    // The packet whose handler was running when the stop was asked for belongs to the partial
    // result.
    EXPECT_EQ(failure.partial().packets.size(), 1u);
    EXPECT_EQ(seen, 1);
}

TEST_F(FrontEndFixture, AStopRequestAfterTheReadChangesNothing) {
    TelemetryFile file;
    file.packet(ruma(0x585, 1)).packet(ruma(0x585, 2));
    Extractor extractor(InstrumentType::ruma);
    // A request made while nothing is being read is not remembered, so the read that follows
    // delivers both packets. The same is checked below for a request between two reads of one
    // extractor.
    extractor.requestStop(); // before any read
    auto future = extractor.extract(write(file), 0, {}, false, false, false);
    const auto result = future.get();
    extractor.join();
    extractor.requestStop();
    EXPECT_EQ(result.packets.size(), 2u);
    auto again = extractor.extract(write(file), 0, {}, false, false, false);
    EXPECT_EQ(again.get().packets.size(), 2u);
    extractor.join();
}

namespace {

std::unique_ptr<Support::InputStream> connection(uint16_t port) { return Support::InputStream::tcp("127.0.0.1", port); }

// What a read gave, packet by packet, as bytes and numbers.
struct Extracted {
    // The bodies are copied out as bytes because a result holds pointers to packets: comparing
    // those for two reads would compare addresses and not contents.
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int64_t> counts;
    size_t events = 0;
    std::vector<std::string> warnings;
    // The defaulted comparison covers the four members, so two reads are equal when bodies,
    // numbers, number of events and warnings agree. What the events contain is not compared.
    friend bool operator==(const Extracted&, const Extracted&) = default;
};
Extracted extracted(const ExtractionResult& result) {
    Extracted out;
    for (const auto& packet : result.packets) {
        out.packets.emplace_back(packet->data().begin(), packet->data().end());
        out.counts.push_back(packet->packetCount());
    }
    out.events = result.events.size();
    out.warnings = result.warnings;
    return out;
}

} // namespace

TEST_F(FrontEndFixture, ALiveStreamGivesThePacketsOfTheSameBytesInAFile) {
    struct Case {
        const char* name;
        InstrumentType instrument;
        bool hasUMS;
        TelemetryFile telemetry;
    };
    std::vector<Case> cases;
    {
        // Packets, an event of two science packets, and a packet the server cuts off.
        TelemetryFile file;
        for (uint16_t count = 1; count <= 300; ++count)
            file.packet(ruma(0x585, count));
        file.packet(rumaScience(5, 1, 301)).packet(rumaScience(5, 1, 302));
        const auto last = ruma(0x586, 303);
        // Nine bytes reach past the six-byte primary header but end before the 12-byte body is
        // complete, so the packet's length is known and cannot be met.
        file.bytes(std::vector<uint8_t>(last.begin(), last.begin() + 9));
        cases.push_back({"plain", InstrumentType::ruma, false, file});
    }
    {
        TelemetryFile file;
        for (uint16_t count = 0; count < 50; ++count) {
            auto spec = TelemetryWriter::tavoPacketSpec(0x585, std::vector<uint8_t>(20, uint8_t(count)));
            // Sequence counts start at 0 here while packet numbers start at 1, so the comparison
            // also works where the two differ.
            spec.sequenceCount = count;
            file.umsPacket(TelemetryWriter::tavoPacket(spec));
        }
        cases.push_back({"UMS", InstrumentType::tavo, true, file});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Extractor fromFile(c.instrument);
        // The file read gives the expected values. A second extractor then reads the same bytes
        // from the server, so nothing is carried over from the first.
        auto fileFuture = fromFile.extract(write(c.telemetry), 0, {}, false, c.hasUMS, false);
        auto expected = extracted(get(fileFuture));
        fromFile.join();

        Network::LoopbackServer server(c.telemetry.contents());
        Extractor live(c.instrument);
        std::vector<double> progress;
        auto observation = live.fractionCompletedSubject->sink([&](const double& value) { progress.push_back(value); });
        // The stream form takes no list of first packet types, in contrast to the file form above.
        auto future = live.extract(connection(server.port()), 0, false, c.hasUMS, false);
        const auto result = get(future);
        live.join();
        // The stream's end is told as the file's is, by its name.
        for (auto& warning : expected.warnings)
            warning.replace(warning.find("end of the file"), 15, "end of the stream");
        // Before this comparison the 15 characters of "end of the file" are replaced in each
        // expected warning. A warning without that phrase would make replace throw, and the byte
        // position in it must be the same for both sources.
        EXPECT_EQ(extracted(result), expected);
        EXPECT_EQ(result.packets.size(), c.hasUMS ? 50u : 302u);
        // The size is not known until the end.
        ASSERT_FALSE(progress.empty());
        EXPECT_DOUBLE_EQ(progress.back(), 1.0);
        // Stops one short of the end to leave out the closing 1.0. The check that progress is not
        // empty makes end() - 1 valid.
        EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](double value) { return value == 0.0; }));
    }
}

TEST_F(FrontEndFixture, ALiveStreamThatCannotBeReadEndsWithItsError) {
    const uint16_t port = Network::LoopbackServer::closedPort();
    Extractor extractor(InstrumentType::ruma);
    // The refused connection is not thrown here but ends the future, with host, port and the
    // system's message in its text.
    auto future = extractor.extract(connection(port), 0, false, false, false);
    const auto failure = failureOf(future);
    extractor.join();
    EXPECT_EQ(failure.errorCase(), ShardmillError::Case::urlResourceError);
    EXPECT_EQ(std::string(failure.what()),
              "Failed to access URL resource: 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    EXPECT_TRUE(failure.partial().packets.empty());

    // A null stream has an error case of its own, apart from that of a missing path.
    Extractor none(InstrumentType::ruma);
    auto noStream = none.extract(std::unique_ptr<Support::InputStream>(), 0, false, false, false);
    EXPECT_EQ(failureOf(noStream).errorCase(), ShardmillError::Case::invalidStream);
}

TEST_F(FrontEndFixture, AStopEndsALiveStreamThatWaitsForItsServer) {
    TelemetryFile file;
    for (uint16_t count = 1; count <= 4; ++count)
        file.packet(ruma(0x585, count));
    // The server sends two packets and holds the others back.
    Network::LoopbackServer server(file.contents(), 2 * ruma(0x585, 1).size());
    // The server's limit is twice the size of one packet. All four packets have equal size, so it
    // falls exactly between the second and the third.
    Extractor extractor(InstrumentType::ruma);
    std::promise<void> secondSeen;
    int seen = 0;
    extractor.packetHandler = [&](const PacketPointer&) {
        // Tests for equality and not for "at least two", since the promise can be set once.
        if (++seen == 2) secondSeen.set_value();
    };
    auto future = extractor.extract(connection(server.port()), 0, false, false, false);
    secondSeen.get_future().wait();
    // After the second packet no more bytes arrive, so the request must also end a read that is
    // waiting for data. A stop noticed only between packets would leave the future below waiting
    // for ever.
    extractor.requestStop();
    const auto failure = failureOf(future);
    extractor.join();
    EXPECT_EQ(failure.errorCase(), ShardmillError::Case::cancellationError);
    EXPECT_EQ(failure.partial().packets.size(), 2u);
}

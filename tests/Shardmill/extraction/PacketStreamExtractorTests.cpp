/*
 * Checks PacketStreamExtractor on generated files: where it starts, how it unpacks plain, UMS,
 * SFDU and BDS framing, how it numbers packets, and how it ends. Most cases build a TelemetryFile,
 * pass it to the extract helper and inspect the Run that helper fills; cases about timing,
 * cancellation or throwing callbacks drive the extractor themselves. Packets, progress and the end
 * are delivered on a worker thread, so results are read after the end was signalled or after join.
 * The long-file cases compare packets and positions with values worked out while the file was
 * built, so they hold for whichever number of threads reads it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <future>
#include <thread>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace Shardmill;
using testing::HasSubstr;
using TelemetryWriter::TelemetryFile;

namespace {

// Ties three fields to count so that a packet can be recognised after the read: the sequence
// count, the time (count 3 gives 1003 seconds) and each body byte, which is the low byte of count.
std::vector<uint8_t> ruma(uint16_t apid, uint16_t count, std::size_t bodySize = 10) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = apid;
    spec.sequenceCount = count;
    spec.seconds = 1000 + count;
    spec.body.assign(bodySize, static_cast<uint8_t>(count));
    return TelemetryWriter::rumaPacket(spec);
}

// The data is the same eight bytes for each packet, so Qor packets are told apart by their APID
// and sequence count.
std::vector<uint8_t> qor(uint16_t apid, uint16_t count) {
    TelemetryWriter::QorPacketSpec spec;
    spec.apid = apid;
    spec.sequenceCount = count;
    spec.data.assign(8, 0x11);
    return TelemetryWriter::qorPacket(spec);
}

// A subscriber from the three callbacks of a read: packet, failure, finish.
PacketSubscriber subscriber(std::function<void(const PacketPointer&)> next, std::function<void(std::exception_ptr)> error,
                            std::function<void()> completed) {
    // A read ends in one Completion, which is split here into failure or finish, so one completion
    // calls at most one of the two. Either callback may be null and is then skipped; next is
    // handed on as it is.
    return {std::move(next), [error = std::move(error), completed = std::move(completed)](
                                 const Support::Completion& completion) {
        if (completion.isFailure()) {
            if (error) error(completion.error());
        } else if (completed) {
            completed();
        }
    }};
}

// With the defaults a read takes plain packets on all workers. Tests name the flag they change, as
// in {.hasUMS = true}.
struct Flags {
    bool isSFDU = false;
    bool hasUMS = false;
    bool isBDSEmulator = false;
    int workers = PacketStreamExtractor::allWorkers;
};

// One whole read: what the observer and the report handler received.
struct Run {
    std::vector<PacketPointer> packets;
    std::vector<std::string> reports;
    std::vector<std::string> warnings;
    // Stays null when the read finishes. An end by failure sets it and leaves completions at 0, so
    // the two together show which end came.
    std::exception_ptr error;
    int completions = 0;
    std::vector<double> fractions;
    // Overwritten by each packet, so it holds the thread of the last one.
    std::thread::id deliveredOn;
    std::optional<PacketPosition> failure;

    // An exception_ptr can be inspected only by throwing it again. An empty result means either no
    // error or an error of another type, such as SFDUError, so tests for those rethrow error
    // themselves.
    std::optional<ShardmillError> shardmillError() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const ShardmillError& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

// Runs one read from start to end and returns what it delivered. With givenStart the search for
// the first packet is left out, which lets a test set a start that the search would not give.
Run extract(InstrumentType instrument, const std::filesystem::path& path, Flags flags = {}, int64_t skip = 0,
            std::vector<PacketType> firstPacket = {}, std::optional<int64_t> givenStart = std::nullopt) {
    // The handlers stored in the extractor share ownership of the Run, so it lives as long as they
    // do; the caller gets a copy at the end.
    auto run = std::make_shared<Run>();
    auto extractor = PacketStreamExtractor::make(
        instrument, flags.isSFDU, flags.hasUMS, flags.isBDSEmulator,
        [run](const std::string& line) { run->reports.push_back(line); }, flags.workers);
    extractor->setProgressHandler([run](double fraction) { run->fractions.push_back(fraction); });
    const int64_t start = givenStart ? *givenStart : extractor->startPosition(path, skip, firstPacket);
    std::promise<void> ended;
    auto future = ended.get_future();
    PacketSubscriber observer = subscriber(
        [run](const PacketPointer& packet) {
            run->packets.push_back(packet);
            run->deliveredOn = std::this_thread::get_id();
        },
        [run, &ended](std::exception_ptr error) {
            // Stored before the promise is set. The waiting thread wakes through the promise and
            // is then sure to see the error.
            run->error = error;
            ended.set_value();
        },
        [run, &ended] {
            ++run->completions;
            ended.set_value();
        });
    // The handle is kept in a named variable, so it exists until the read is over and joined.
    auto reading1 = extractor->read(observer, path, skip, start);
    future.wait();
    // The end is signalled from inside a callback, so the worker is still running at that moment.
    // The join comes before the warnings and the failure position are taken and before ended,
    // which the callbacks refer to, goes out of scope.
    extractor->join();
    run->warnings = extractor->warnings();
    run->failure = extractor->failurePosition();
    return *run;
}

// The end a read reached, waited for.
struct Ending {
    std::promise<std::exception_ptr> promise;
    // Initialised from promise, which must therefore stay declared above it: members are
    // initialised in the order of their declaration.
    std::future<std::exception_ptr> future = promise.get_future();
    PacketSubscriber observer(std::function<void(const PacketPointer&)> next = nullptr) {
        return subscriber(std::move(next), [this](std::exception_ptr error) { promise.set_value(error); },
                              [this] { promise.set_value(nullptr); });
    }
    // Waits for the end and returns the message of the error, or an empty string for a finish. The
    // future is used up by this, so it can be called once for each Ending.
    std::string errorText() {
        try {
            if (auto error = future.get()) std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            return caught.what();
        }
        return "";
    }
};

struct ExtractorFixture : testing::Test {
    TelemetryWriter::TemporaryDirectory directory;
    std::filesystem::path write(const TelemetryFile& file) { return file.write(directory / "telemetry.bin"); }
};

} // namespace

TEST_F(ExtractorFixture, NumbersPacketsInFileOrderOnTheWorkerThread) {
    TelemetryFile file;
    // The second APID works out to 0x585 again. The third packet has a 40-byte body against 10 in
    // the others, so the reader must take each length from the packet itself.
    file.packet(ruma(0x585, 1)).packet(ruma(0x590 - 0x0B, 2)).packet(ruma(0x561, 3, 40));
    const auto run = extract(InstrumentType::ruma, write(file));
    ASSERT_EQ(run.packets.size(), 3u);
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.error);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.packets[i]->packetCount(), i + 1);
        EXPECT_EQ(run.packets[i]->sequenceCount(), i + 1);
        // Report i belongs to packet i because the read starts at byte 0 without a head: no
        // "Skipped" or "Moved" line comes first and shifts the index.
        EXPECT_EQ(run.reports[i], "Extracted #" + std::to_string(i + 1) + ": " + run.packets[i]->description());
    }
    EXPECT_NE(run.deliveredOn, std::this_thread::get_id());
    ASSERT_FALSE(run.fractions.empty());
    EXPECT_DOUBLE_EQ(run.fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(run.fractions.begin(), run.fractions.end()));
    EXPECT_TRUE(run.warnings.empty());

    // Through the observable form, with a progress object whose total is the file size.
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    const auto path = directory / "telemetry.bin";
    auto packets = extractor->packets(path, 0, 0);
    // The progress object is there once the observable is made, before anything subscribes to it.
    ASSERT_TRUE(extractor->progress());
    std::promise<void> ended;
    int count = 0;
    // The read runs on the subscription, and the local count is read after ended and the join.
    auto subscription = packets(subscriber([&count](const PacketPointer&) { ++count; }, nullptr, [&ended] { ended.set_value(); }));
    ended.get_future().wait();
    extractor->join();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(extractor->progress()->totalUnitCount(), static_cast<int64_t>(std::filesystem::file_size(path)));
    EXPECT_DOUBLE_EQ(extractor->progress()->fractionCompleted(), 1.0);
}

TEST_F(ExtractorFixture, ProgressMovesAfterEveryPacket) {
    // 2,000 packets of one size: each packet's callback sees the progress of
    // the packets up to and including its own; the handler hears of some of
    // these values, in order, and of the end.
    constexpr int count = 2000;
    TelemetryFile file;
    // The body size does not depend on the count, so each packet has the size of ruma(0x585, 0).
    for (int i = 0; i < count; ++i) file.packet(ruma(0x585, uint16_t(i)));
    const auto path = write(file);
    const auto packetSize = static_cast<int64_t>(ruma(0x585, 0).size());
    const auto total = static_cast<double>(std::filesystem::file_size(path));
    // The expected progress below is (i + 1) * packetSize. That holds only if the file is nothing
    // but equal packets, so it is checked first.
    ASSERT_EQ(total, static_cast<double>(count * packetSize));

    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    std::vector<double> notified;
    extractor->setProgressHandler([&notified](double fraction) { notified.push_back(fraction); });
    auto progress = Support::Progress::make();
    extractor->setProgress(progress);
    std::vector<int64_t> completed;
    std::vector<double> fractions;
    Ending ending;
    // Runs on the worker and asks the extractor itself during delivery. The values must already
    // include the packet being delivered: the first callback sees packetSize and not 0.
    auto reading = extractor->read(ending.observer([&](const PacketPointer&) {
                                       completed.push_back(extractor->completedUnitCount());
                                       fractions.push_back(extractor->fractionCompleted());
                                   }),
                                   path, 0, 0);
    EXPECT_EQ(ending.errorText(), "");
    extractor->join();
    ASSERT_EQ(completed.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(completed[i], (i + 1) * packetSize) << i;
        ASSERT_DOUBLE_EQ(fractions[i], static_cast<double>((i + 1) * packetSize) / total) << i;
    }
    ASSERT_FALSE(notified.empty());
    EXPECT_DOUBLE_EQ(notified.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(notified.begin(), notified.end()));
    // At most 1002 calls for 2000 packets: the handler is not called for each packet, although the
    // counters move with each one.
    EXPECT_LE(notified.size(), std::size_t(1002));
    // Each value but the last must be equal, bit for bit, to one that a packet's callback saw, so
    // the handler is given no values in between. Writing i + 1 < size() avoids the wrap that
    // size() - 1 has on an empty vector.
    for (std::size_t i = 0; i + 1 < notified.size(); ++i)
        EXPECT_NE(std::find(fractions.begin(), fractions.end(), notified[i]), fractions.end()) << notified[i];
    // The progress object set from outside ends on the same count as the extractor's own.
    EXPECT_EQ(progress->completedUnitCount(), count * packetSize);
    EXPECT_DOUBLE_EQ(extractor->fractionCompleted(), 1.0);
}

TEST_F(ExtractorFixture, AReadThatFailsPartWayEndsWithTheStreamErrorAtFullProgress) {
    // The reads fail inside packet 301 of 600, far from the file's end: the
    // packets before it arrive, nothing is warned of as an end of the file,
    // and the read fails with the stream error after the progress reached 1.0.
    for (const auto flags : {Flags{}, Flags{.hasUMS = true}, Flags{.isBDSEmulator = true}}) {
        TelemetryFile file;
        std::size_t failAt = 0;
        for (uint16_t i = 0; i < 600; ++i) {
            // Taken before packet 301 is added, so file.size() is where its framing, if it has
            // any, begins. Twenty bytes further is still inside that unit, whose body alone has
            // 100 bytes.
            if (i == 300) failAt = file.size() + 20;
            if (flags.hasUMS)
                file.umsPacket(ruma(0x585, i, 100));
            else if (flags.isBDSEmulator)
                file.bdsPacket(ruma(0x585, i, 100));
            else
                file.packet(ruma(0x585, i, 100));
        }
        const auto path = write(file);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, flags.hasUMS, flags.isBDSEmulator);
        // The opener ignores the path and serves the bytes from memory up to failAt, then reports
        // an I/O error. The file on disk stays whole. The lambda refers to bytes, which must
        // outlive the read.
        extractor->setStreamOpener([&bytes, failAt](const std::filesystem::path&) {
            return Support::InputStream::failing(bytes, failAt, std::make_error_code(std::errc::io_error));
        });
        std::vector<double> notified;
        extractor->setProgressHandler([&notified](double fraction) { notified.push_back(fraction); });
        auto progress = Support::Progress::make();
        extractor->setProgress(progress);
        std::atomic<int> packets{0};
        Ending ending;
        auto reading = extractor->read(ending.observer([&](const PacketPointer&) { ++packets; }), path, 0, 0);
        // Waits without taking the error, so the message is read after the join, when the worker
        // has finished with the exception.
        ending.future.wait();
        extractor->join();
        EXPECT_EQ(packets, 300) << flags.hasUMS << flags.isBDSEmulator;
        EXPECT_EQ(ending.errorText(), "A stream error occured");
        // The text after << is evaluated only if the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(extractor->warnings().empty()) << extractor->warnings().front();
        ASSERT_FALSE(notified.empty());
        // Half of the file was not read, yet the handler, the extractor and the progress object
        // must all close at 1.0, so that an observer can take 1.0 as the end of a failed read too.
        EXPECT_DOUBLE_EQ(notified.back(), 1.0);
        EXPECT_DOUBLE_EQ(extractor->fractionCompleted(), 1.0);
        EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 1.0);
    }
}

TEST_F(ExtractorFixture, SkipsTheHeadAndMovesToTheFirstPacket) {
    TelemetryFile file;
    // Ten bytes of head are skipped by request. The six bytes after them are unknown to the caller
    // and have to be found by the search for a packet start.
    file.head(10).bytes(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}).packet(ruma(0x585, 1)).packet(ruma(0x586, 2));
    const auto run = extract(InstrumentType::ruma, write(file), {}, 10);
    ASSERT_EQ(run.packets.size(), 2u);
    EXPECT_EQ(run.reports[0], "Skipped the first 10 bytes");
    // The 6 counts from the end of the skipped head; in the file this packet starts at byte 16.
    EXPECT_EQ(run.reports[1], "Moved to packet start at #6");
    EXPECT_THAT(run.reports[2], testing::StartsWith("Extracted #1: "));
}

TEST_F(ExtractorFixture, DroppedPacketsDoNotRestartTheHeadOrTheNumbering) {
    // A Qor MRO packet gives no typed packet. Reading goes on from where it
    // stood: the head is not skipped again in mid-file and numbering goes on.
    TelemetryFile file;
    // 0x6E0 and 0x123 give no packet. The sequence counts that remain are 1, 3 and 5, and these
    // packets are numbered 1, 2 and 3.
    file.head(8).packet(qor(0x6C2, 1)).packet(qor(0x6E0, 2)).packet(qor(0x6C4, 3)).packet(qor(0x123, 4)).packet(
        qor(0x6C2, 5));
    const auto run = extract(InstrumentType::qor, write(file), {}, 8);
    ASSERT_EQ(run.packets.size(), 3u);
    EXPECT_EQ(run.packets[0]->sequenceCount(), 1);
    EXPECT_EQ(run.packets[1]->sequenceCount(), 3);
    EXPECT_EQ(run.packets[2]->sequenceCount(), 5);
    EXPECT_EQ(run.packets[2]->packetCount(), 3);
    // A second such line would mean that the read had started over after a dropped packet.
    EXPECT_EQ(std::count(run.reports.begin(), run.reports.end(), "Skipped the first 8 bytes"), 1);
}

TEST_F(ExtractorFixture, UMSFraming) {
    TelemetryFile file;
    // The reported start of 2 is the first byte after the two stray ones, which is where the UMS
    // framing begins and not the packet inside it.
    file.bytes(std::vector<uint8_t>{0xAB, 0xCD}).umsPacket(ruma(0x585, 1)).umsPacket(ruma(0x587, 2, 40));
    const auto run = extract(InstrumentType::ruma, write(file), {.hasUMS = true});
    ASSERT_EQ(run.packets.size(), 2u);
    EXPECT_EQ(run.packets[1]->apid(), 0x587);
    EXPECT_EQ(run.reports[0], "Moved to packet start at #2");
}

TEST_F(ExtractorFixture, SFDUFilesAreReadFromTheirFirstRecord) {
    TelemetryFile file;
    // Body sizes of 10, 11 and 64 give records of odd and even length, so a reader that assumes an
    // even size would lose its place after one of them.
    file.head(4).bytes(std::vector<uint8_t>{9, 9}).sfduPacket(ruma(0x585, 1)).sfduPacket(ruma(0x586, 2, 11)).sfduPacket(
        ruma(0x588, 3, 64));
    const auto run = extract(InstrumentType::ruma, write(file), {.isSFDU = true}, 4);
    ASSERT_EQ(run.packets.size(), 3u) << (run.error ? "failed" : "");
    EXPECT_EQ(run.packets[2]->sequenceCount(), 3);
    EXPECT_EQ(run.reports[1], "Moved to packet start at #2");
    // The records count their bytes, so progress moves while packets are read.
    ASSERT_GE(run.fractions.size(), 2u);
    // The first of three records is less than half of the file. A first value of 1.0 would mean
    // that progress moved only at the end.
    EXPECT_GT(run.fractions.front(), 0.1);
    EXPECT_LT(run.fractions.front(), 0.5);
}

TEST_F(ExtractorFixture, OddAndNegativeStartPositions) {
    // An odd start (as an SFDU record start can give) is reached exactly:
    // stepping past it by one byte would misalign every packet.
    TelemetryFile odd;
    odd.bytes(std::vector<uint8_t>{1, 2, 3}).packet(ruma(0x585, 1)).packet(ruma(0x586, 2));
    // The start is given as 3, so the search is not used and the test reaches the step that moves
    // to this position.
    auto run = extract(InstrumentType::ruma, write(odd), {}, 0, {}, 3);
    ASSERT_EQ(run.packets.size(), 2u);
    EXPECT_EQ(run.reports[0], "Moved to packet start at #3");
    EXPECT_EQ(run.packets[1]->apid(), 0x586);

    // UMS and BDS framing with start 0: the framing words lie before the start,
    // so there is nothing to move past and the packets read from the first byte.
    for (const auto flags : {Flags{.hasUMS = true}, Flags{.isBDSEmulator = true}}) {
        TelemetryFile framed;
        if (flags.hasUMS) framed.umsPacket(ruma(0x585, 1)).umsPacket(ruma(0x587, 2));
        else framed.bdsPacket(ruma(0x585, 1)).bdsPacket(ruma(0x587, 2));
        // Given start 0, each framing must still yield both packets. The second packet's APID
        // shows that the reader also found the next frame after the first.
        run = extract(InstrumentType::ruma, write(framed), flags, 0, {}, 0);
        ASSERT_EQ(run.packets.size(), 2u) << flags.hasUMS;
        EXPECT_EQ(run.packets[1]->apid(), 0x587);
        EXPECT_TRUE(std::none_of(run.reports.begin(), run.reports.end(),
                                 [](const auto& line) { return line.starts_with("Moved to packet start"); }));
    }
}

TEST_F(ExtractorFixture, BDSEmulatorFraming) {
    TelemetryFile file;
    file.bdsPacket(ruma(0x585, 1)).bdsPacket(ruma(0x586, 2), 3).bdsPacket(ruma(0x589, 3), 1);
    const auto run = extract(InstrumentType::ruma, write(file), {.isBDSEmulator = true});
    ASSERT_EQ(run.packets.size(), 3u);
    EXPECT_EQ(run.packets[1]->apid(), 0x586);
}

TEST_F(ExtractorFixture, CutOffEndsAreReportedAndTheCompletePacketsKept) {
    // One way for a file to end badly. append writes the first packet with its framing and then
    // the damaged part, and framing is the number of bytes that the first packet's framing adds.
    struct CutCase {
        Flags flags;
        std::function<void(TelemetryFile&, const std::vector<uint8_t>&)> append;
        const char* warning;
        size_t framing; // bytes around the first packet: the cut-off one starts after them
    };
    const auto cut = ruma(0x586, 9);
    // Nine bytes hold the complete six-byte primary header, so the length is known, but not the
    // rest of the packet.
    const std::vector<uint8_t> half(cut.begin(), cut.begin() + 9);
    const CutCase cases[] = {
        {{}, [&](TelemetryFile& f, auto& p) { f.packet(p).bytes(half); }, "Incomplete packet after #1", 0},
        {{.hasUMS = true}, [&](TelemetryFile& f, auto& p) { f.umsPacket(p).umsPacket(half); }, "Incomplete packet after #1", 4},
        {{.hasUMS = true}, [&](TelemetryFile& f, auto& p) { f.umsPacket(p).bytes(std::vector<uint8_t>{0x55, 0x4D}); },
         "Incomplete UMS prefix after #1", 4},
        {{.isBDSEmulator = true}, [&](TelemetryFile& f, auto& p) { f.bdsPacket(p).bdsPacket(half); },
         "Incomplete packet after #1", 4},
        {{.isSFDU = true}, [&](TelemetryFile& f, auto& p) {
             // The byte is added after the packet was built, so the length in its header no longer
             // covers the whole record. The record itself is framed correctly, which lets the
             // reader step over it to the third one.
             auto longer = ruma(0x586, 2);
             longer.push_back(0);
             f.sfduPacket(p).sfduPacket(longer).sfduPacket(ruma(0x587, 3));
         }, "SFDU record after #1 does not hold exactly one packet", 150},
    };
    for (const auto& c : cases) {
        TelemetryFile file;
        c.append(file, ruma(0x585, 1));
        const auto run = extract(InstrumentType::ruma, write(file), c.flags);
        EXPECT_FALSE(run.error);
        // A damaged end is a warning and the read still finishes normally, in contrast to a wrong
        // CRC, which is an error.
        EXPECT_EQ(run.completions, 1);
        ASSERT_FALSE(run.packets.empty()) << c.warning;
        EXPECT_EQ(run.packets[0]->sequenceCount(), 1);
        ASSERT_EQ(run.warnings.size(), 1u) << c.warning;
        EXPECT_THAT(run.warnings[0], HasSubstr(c.warning));
        // The damaged unit starts after the first packet and its framing: 4 more bytes for UMS and
        // BDS, 150 for SFDU. The closing bracket in the pattern keeps a number that merely begins
        // with these digits from matching.
        EXPECT_THAT(run.warnings[0], HasSubstr("byte " + std::to_string(c.framing + ruma(0x585, 1).size()) + ")")) << c.framing << c.warning;
        // The warning kept in the list is also told to the report handler, word for word.
        EXPECT_NE(std::find(run.reports.begin(), run.reports.end(), run.warnings[0]), run.reports.end());
        EXPECT_DOUBLE_EQ(run.fractions.back(), 1.0);
    }
    // The record after the damaged one is still read.
    TelemetryFile sfdu;
    auto longer = ruma(0x586, 2);
    longer.push_back(0);
    sfdu.sfduPacket(ruma(0x585, 1)).sfduPacket(longer).sfduPacket(ruma(0x587, 3));
    // The middle record is left out, so two of the three packets remain.
    EXPECT_EQ(extract(InstrumentType::ruma, write(sfdu), {.isSFDU = true}).packets.size(), 2u);
}

TEST_F(ExtractorFixture, ConstructionErrorsEndTheSequenceAfterTheGoodPackets) {
    TelemetryWriter::RumaPacketSpec bad;
    bad.apid = 0x585;
    bad.corruptCRC = true;
    TelemetryFile file;
    // The fourth packet is valid and must not arrive: a CRC error ends the read and is not stepped
    // over.
    file.packet(ruma(0x585, 1)).packet(ruma(0x586, 2)).packet(TelemetryWriter::rumaPacket(bad)).packet(ruma(0x587, 4));
    const auto run = extract(InstrumentType::ruma, write(file));
    EXPECT_EQ(run.packets.size(), 2u);
    EXPECT_EQ(run.completions, 0);
    ASSERT_TRUE(run.shardmillError());
    EXPECT_EQ(run.shardmillError()->errorCase(), ShardmillError::Case::wrongPacketCRC);
    // Progress closes at 1.0 on a failure as well.
    EXPECT_DOUBLE_EQ(run.fractions.back(), 1.0);

    // Damaged SFDU framing ends it with the framing error as it was thrown.
    TelemetryFile sfdu;
    TelemetryWriter::SFDURecordSpec damaged;
    damaged.tertiary = TelemetryWriter::CHDOSpec{94, std::vector<uint8_t>(25)};
    // The first record has intact framing and gives its packet; the second has a changed tertiary
    // header, so the failure lies in the framing and not in the packet it wraps.
    sfdu.sfduPacket(ruma(0x585, 1)).sfduPacket(ruma(0x586, 2), damaged);
    const auto framing = extract(InstrumentType::ruma, write(sfdu), {.isSFDU = true});
    EXPECT_EQ(framing.packets.size(), 1u);
    // shardmillError() would be empty here, because the framing error keeps its own type on its
    // way to the observer.
    EXPECT_THROW(std::rethrow_exception(framing.error), SFDUError);
}

TEST_F(ExtractorFixture, LongFilesKeepFileOrderAcrossBlocks) {
    // Packets of many sizes, read in place over many blocks of the stream
    // (some across two): every packet arrives once, whole and numbered in file
    // order, and a damaged packet deep in the file ends the sequence after
    // exactly the packets before it, at its own position.
    constexpr int count = 8000;
    constexpr int damagedAt = 7000;
    // Gives sizes from 10 to 909. For i = 7 it is 10 + 917 % 900 = 27. Since 131 and 900 share no
    // factor, 900 packets in a row use each size once, so packets meet the block borders at many
    // different offsets.
    auto bodySize = [](int i) { return std::size_t(10 + (i * 131) % 900); };
    auto packet = [&](int i) { return ruma(uint16_t(0x585 + i % 3), uint16_t(i), bodySize(i)); };
    // Writes one unit in the framing under test, so that the loop below serves all three.
    auto append = [](TelemetryFile& file, const Flags& flags, const std::vector<uint8_t>& bytes) {
        if (flags.isSFDU)
            file.sfduPacket(bytes);
        else if (flags.hasUMS)
            file.umsPacket(bytes);
        else
            file.packet(bytes);
    };
    for (const Flags flags : {Flags{}, Flags{.hasUMS = true}, Flags{.isSFDU = true}}) {
        TelemetryFile whole;
        TelemetryFile damaged;
        int64_t damagedOffset = 0;
        for (int i = 0; i < count; ++i) {
            append(whole, flags, packet(i));
            if (i == damagedAt) {
                TelemetryWriter::RumaPacketSpec bad;
                bad.apid = 0x585;
                bad.corruptCRC = true;
                // Taken before the damaged unit is added, so with UMS or SFDU it is the start of
                // the framing and not of the packet inside.
                damagedOffset = static_cast<int64_t>(damaged.size());
                append(damaged, flags, TelemetryWriter::rumaPacket(bad));
            } else {
                append(damaged, flags, packet(i));
            }
        }
        // More than 3 MiB. In a short file few packets would lie across a block border.
        ASSERT_GT(whole.size(), 3u << 20);
        const auto run = extract(InstrumentType::ruma, write(whole), flags);
        EXPECT_FALSE(run.error);
        ASSERT_EQ(run.packets.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(run.packets[i]->packetCount(), i + 1);
            // The sequence count equals the index, so a lost, doubled or swapped packet shows at
            // the first wrong position. 8000 packets stay below the 16384 values of the 14-bit
            // field.
            ASSERT_EQ(run.packets[i]->sequenceCount(), i);
            ASSERT_EQ(run.packets[i]->data().size(), bodySize(i));
            // The last byte is the one most likely to be wrong when the end of a packet comes from
            // another block than its start.
            ASSERT_EQ(run.packets[i]->data().back(), uint8_t(i));
        }
        EXPECT_TRUE(std::is_sorted(run.fractions.begin(), run.fractions.end()));

        const auto failed = extract(InstrumentType::ruma, write(damaged), flags);
        // The packets at index 0 to 6999 come before the damage, which makes 7000. Packets behind
        // it must not arrive, even if they were read ahead.
        ASSERT_EQ(failed.packets.size(), std::size_t(damagedAt));
        EXPECT_EQ(failed.packets.back()->packetCount(), damagedAt);
        ASSERT_TRUE(failed.shardmillError());
        EXPECT_EQ(failed.shardmillError()->errorCase(), ShardmillError::Case::wrongPacketCRC);
        // The damaged packet has index 7000 and so the number 7001.
        EXPECT_EQ(failed.failure, (PacketPosition{damagedAt + 1, damagedOffset}));
    }
}

TEST_F(ExtractorFixture, EveryNumberOfWorkersDeliversTheSamePackets) {
    // A file of many chunks, ending in a cut-off unit, read with one, two,
    // three and the machine's workers: the same packets with the same values,
    // the same progress steps and the same end (a warning, or for a cut-off
    // SFDU record its error). The records outlive their reads and the
    // threads that made them.
    constexpr int count = 9000;
    // Sizes from 10 to 509; for i = 8 it is 10 + 568 % 500 = 78.
    auto bodySize = [](int i) { return std::size_t(10 + (i * 71) % 500); };
    for (const Flags framing : {Flags{}, Flags{.hasUMS = true}, Flags{.isSFDU = true}}) {
        auto append = [&framing](TelemetryFile& file, const std::vector<uint8_t>& bytes) {
            framing.isSFDU ? file.sfduPacket(bytes) : framing.hasUMS ? file.umsPacket(bytes) : file.packet(bytes);
        };
        TelemetryFile file;
        for (int i = 0; i < count; ++i) append(file, ruma(uint16_t(0x585 + i % 3), uint16_t(i), bodySize(i)));
        TelemetryFile last;
        append(last, ruma(0x585, 1, 40));
        // Adds the first half of a correctly framed unit, so each framing ends in the middle of a
        // unit of its own kind.
        file.bytes(std::span(last.contents()).first(last.size() / 2));
        const auto path = write(file);
        ASSERT_GT(std::filesystem::file_size(path), 2u << 20);

        // The leading :: is needed inside a test body: testing::Test has a member function named
        // Run, which would be found first and hide the struct.
        std::vector<::Run> runs;
        for (const int workers : {1, 2, 3, PacketStreamExtractor::allWorkers}) {
            Flags flags = framing;
            flags.workers = workers;
            runs.push_back(extract(InstrumentType::ruma, path, flags));
        }
        // The read with one worker is the measure for the others. That it is right by itself is
        // checked against count first, so four equal but wrong runs do not pass.
        const ::Run& one = runs.front();
        ASSERT_EQ(one.packets.size(), std::size_t(count));
        EXPECT_EQ(one.warnings.size(), framing.isSFDU ? 0u : 1u);
        // A cut-off plain or UMS packet is a warning, while a cut-off SFDU record ends the read
        // with an error.
        EXPECT_EQ(one.error != nullptr, framing.isSFDU);
        for (const ::Run& run : runs) {
            EXPECT_EQ(run.error != nullptr, one.error != nullptr);
            EXPECT_EQ(run.failure, one.failure);
            EXPECT_EQ(run.warnings, one.warnings);
            // The lists must be equal in length and value, so the number of workers may not change
            // when progress is told.
            EXPECT_EQ(run.fractions, one.fractions);
            ASSERT_EQ(run.packets.size(), one.packets.size());
            for (std::size_t i = 0; i < one.packets.size(); ++i) {
                const Packet& a = *one.packets[i];
                const Packet& b = *run.packets[i];
                ASSERT_EQ(b.packetCount(), static_cast<int64_t>(i) + 1);
                ASSERT_EQ(b.apid(), a.apid());
                ASSERT_EQ(b.sequenceCount(), a.sequenceCount());
                ASSERT_EQ(b.packetGenerationTimeSeconds(), a.packetGenerationTimeSeconds());
                ASSERT_TRUE(std::ranges::equal(b.data(), a.data())) << i;
                // A second, independent check of the size, since the comparison above would accept
                // two bodies that were cut short in the same way.
                ASSERT_EQ(b.data().size(), bodySize(static_cast<int>(i)));
            }
        }
    }
}

TEST_F(ExtractorFixture, LongFilesEndAndFailWhereTheirUnitsSay) {
    // Files of several megabytes, read on several threads: packets dropped
    // without a word leave no gap in the numbering, a cut-off end is warned of
    // at its own byte, and a record deep in the file that does not hold one
    // packet, or whose framing is damaged, is met where reading unit by unit
    // meets it.
    TelemetryFile qorFile;
    int kept = 0;
    for (int i = 0; i < 60000; ++i) {
        // Drops index 3, 10, 17 and so on, which is 8571 of the 60000 packets and leaves 51429.
        // The dropped ones are spread over the whole file, so whichever part a thread takes
        // contains some.
        const bool dropped = i % 7 == 3;
        // A CCSDS sequence count has 14 bits, so the index wraps at 16384.
        qorFile.packet(qor(dropped ? 0x123 : (i % 2 ? 0x6C2 : 0x6C4), uint16_t(i % 16384)));
        kept += dropped ? 0 : 1;
    }
    const auto half = ruma(0x586, 9);
    const int64_t cutAt = static_cast<int64_t>(qorFile.size());
    qorFile.bytes(std::vector<uint8_t>(half.begin(), half.begin() + 9));
    ASSERT_GT(qorFile.size(), 1u << 20);
    const auto qorRun = extract(InstrumentType::qor, write(qorFile));
    EXPECT_FALSE(qorRun.error);
    ASSERT_EQ(qorRun.packets.size(), std::size_t(kept));
    // The packets must be numbered 1 to kept without a gap. A part of the file cannot know its
    // first number from its position, because that depends on how many packets were dropped before
    // it.
    for (int i = 0; i < kept; ++i) ASSERT_EQ(qorRun.packets[i]->packetCount(), i + 1);
    ASSERT_EQ(qorRun.warnings.size(), 1u);
    // The number in the warning counts delivered packets, without the dropped ones, while the byte
    // counts everything in front of the cut.
    EXPECT_THAT(qorRun.warnings[0], HasSubstr("Incomplete packet after #" + std::to_string(kept)));
    EXPECT_THAT(qorRun.warnings[0], HasSubstr("(byte " + std::to_string(cutAt) + ")"));

    constexpr int count = 9000;
    constexpr int notOneAt = 4000;
    constexpr int damagedAt = 7000;
    TelemetryFile sfdu;
    int64_t notOneOffset = 0;
    int64_t damagedOffset = 0;
    for (int i = 0; i < count; ++i) {
        if (i == notOneAt) {
            notOneOffset = static_cast<int64_t>(sfdu.size());
            auto longer = ruma(0x586, uint16_t(i), 200);
            // The extra byte makes the record longer than the packet it holds, which is warned of
            // and passed over. The changed header further on ends the read.
            longer.push_back(0);
            sfdu.sfduPacket(longer);
        } else if (i == damagedAt) {
            damagedOffset = static_cast<int64_t>(sfdu.size());
            TelemetryWriter::SFDURecordSpec damaged;
            damaged.tertiary = TelemetryWriter::CHDOSpec{94, std::vector<uint8_t>(25)};
            sfdu.sfduPacket(ruma(0x585, uint16_t(i), 200), damaged);
        } else {
            sfdu.sfduPacket(ruma(uint16_t(0x585 + i % 3), uint16_t(i), 200));
        }
    }
    ASSERT_GT(notOneOffset, 1 << 20);
    const auto sfduRun = extract(InstrumentType::ruma, write(sfdu), {.isSFDU = true});
    // There are 7000 records before the damaged one, and the record at index 4000 gives no packet,
    // so 6999 arrive.
    ASSERT_EQ(sfduRun.packets.size(), std::size_t(damagedAt - 1));
    // Index 4000 in the result is the packet after the one left out, hence sequence count 4001.
    EXPECT_EQ(sfduRun.packets[notOneAt]->sequenceCount(), notOneAt + 1);
    EXPECT_EQ(sfduRun.packets.back()->packetCount(), damagedAt - 1);
    ASSERT_EQ(sfduRun.warnings.size(), 1u);
    // The packets at index 0 to 3999 are numbered 1 to 4000, so the record comes after #4000.
    EXPECT_THAT(sfduRun.warnings[0], HasSubstr("SFDU record after #" + std::to_string(notOneAt) +
                                               " does not hold exactly one packet"));
    EXPECT_THAT(sfduRun.warnings[0], HasSubstr("at byte " + std::to_string(notOneOffset) + ")"));
    EXPECT_THROW(std::rethrow_exception(sfduRun.error), SFDUError);
    // 6999 packets were numbered before the failure, so the failing one would be number 7000.
    // Without the record left out it would have been 7001.
    EXPECT_EQ(sfduRun.failure, (PacketPosition{damagedAt, damagedOffset}));
}

TEST_F(ExtractorFixture, FailuresBeforeReading) {
    // One extractor is used for all of the cases, so each refused start must leave it ready for
    // the next read.
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    struct Seen {
        std::optional<ShardmillError> error;
        int completed = 0;
    };
    // Keeps a reference to seen, which must therefore outlive the read. The error is converted to
    // a ShardmillError so that its case can be compared.
    auto observe = [](Seen& seen) {
        return subscriber(nullptr,
                              [&seen](std::exception_ptr e) { seen.error = ShardmillError::from(e); },
                              [&seen] { ++seen.completed; });
    };
    Seen noURL;
    auto reading2 = extractor->read(observe(noURL), std::nullopt, 0, 0);
    // Checked without waiting: a read that cannot start calls the observer before read() returns.
    EXPECT_EQ(noURL.error->errorCase(), ShardmillError::Case::invalidURL);
    EXPECT_EQ(noURL.completed, 0); // the failure is the read's one end
    EXPECT_FALSE(reading2.isActive());
    Seen missing;
    auto reading3 = extractor->read(observe(missing), directory / "missing.bin", 0, 0);
    EXPECT_EQ(missing.error->errorCase(), ShardmillError::Case::urlResourceError);
    EXPECT_FALSE(extractor->isRunning());

    // A second read while one runs is refused; the first one goes on.
    TelemetryFile file;
    for (uint16_t i = 0; i < 20; ++i) file.packet(ruma(0x585, i));
    const auto path = write(file);
    // firstStarted reports that the first read is in its first callback, and secondTried holds it
    // there. Otherwise twenty small packets could be finished before the second read is tried.
    std::promise<void> firstStarted;
    std::promise<void> secondTried;
    auto tried = secondTried.get_future().share();
    std::promise<void> firstEnded;
    std::atomic<int> firstPackets{0};
    // The shared future is captured by copy. Only the first packet waits on it; the others run
    // through, so the promise is set once.
    auto reading4 = extractor->read(subscriber([&, tried](const PacketPointer&) {
                                       if (++firstPackets == 1) {
                                           firstStarted.set_value();
                                           tried.wait();
                                       }
                                   },
                                   nullptr, [&] { firstEnded.set_value(); }),
                    path, 0, 0);
    firstStarted.get_future().wait();
    Seen second;
    auto reading5 = extractor->read(observe(second), path, 0, 0);
    secondTried.set_value();
    // The refusal goes to the second observer alone. The count of 20 below shows that the first
    // observer lost nothing by it.
    EXPECT_EQ(second.error->errorCase(), ShardmillError::Case::isAlreadyRunning);
    EXPECT_EQ(second.completed, 0);
    firstEnded.get_future().wait();
    EXPECT_EQ(firstPackets, 20);
    extractor->join();
}

TEST_F(ExtractorFixture, DisposalStopsTheRead) {
    TelemetryFile file;
    // 3000 packets leave plenty unread when the cancel comes, so a read that ignored it would show
    // in the packet count.
    for (uint16_t i = 0; i < 3000; ++i) file.packet(ruma(0x585, i, 100));
    const auto path = write(file);
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    std::atomic<int> packets{0};
    std::atomic<int> ends{0};
    Support::Cancellable disposal;
    std::promise<void> first;
    // The first packet's callback holds the read until the cancellation has
    // begun, so the read cannot run to its end before the cancel arrives,
    // and no packet follows the one being delivered then.
    disposal = extractor->read(subscriber([&](const PacketPointer&) {
                                                  // Later packets would return here and only be
                                                  // counted. Their number is what the test looks at.
                                                  if (++packets != 1) return;
                                                  first.set_value();
                                                  while (!extractor->isCancelling()) std::this_thread::yield();
                                              },
                                              [&](std::exception_ptr) { ++ends; }, [&] { ++ends; }),
                               path, 0, 0);
    first.get_future().wait();
    // disposal has its value by now, because read() has returned on this thread. The callback is
    // waiting for isCancelling(), which this call makes true.
    disposal.cancel();
    extractor->join();
    EXPECT_FALSE(extractor->isRunning());
    EXPECT_EQ(packets, 1);
    // A cancelled read tells its observer neither a failure nor a finish, so code that waits for
    // an end must not be the code that cancels.
    EXPECT_EQ(ends, 0);
}

TEST_F(ExtractorFixture, ACallbackThatThrowsEndsTheReadWithItsError) {
    TelemetryFile file;
    for (uint16_t i = 0; i < 20; ++i) file.packet(ruma(0x585, i));
    const auto path = write(file);
    // The progress handler throwing at the end, the report handler throwing
    // at once, and a progress object's observer throwing at the end: each
    // runs on the worker thread, outside any catch of the packet loop.
    for (int which = 0; which < 3; ++which) {
        auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false,
                                                     [which](const std::string&) {
                                                         // Throws on the first line reported, so the read
                                                         // fails near its beginning, while the other two
                                                         // cases fail when it reaches its end.
                                                         if (which == 1) throw std::runtime_error("report failed");
                                                     });
        if (which == 0)
            extractor->setProgressHandler([](double fraction) {
                // Comparing a double for equality works because the closing value is exactly 1.0,
                // as it is in the other tests.
                if (fraction == 1.0) throw std::runtime_error("progress failed");
            });
        auto progress = Support::Progress::make();
        auto observation = progress->observe([which](const Support::Progress& p) {
            // The observer is attached in all three rounds but throws in the last one alone, so
            // each round has a single source of failure.
            if (which == 2 && p.isFinished()) throw std::runtime_error("observer failed");
        });
        extractor->setProgress(progress);
        Ending ending;
        auto reading6 = extractor->read(ending.observer(), path, 0, 0);
        ending.future.wait();
        // Idle first: the worker has let go of the exception before it is read here.
        extractor->join();
        EXPECT_FALSE(extractor->isRunning());
        EXPECT_EQ(ending.errorText(), (std::array{"progress failed", "report failed", "observer failed"}[which]));
    }

    // A completion handler that throws has nobody left to tell: the read ends quietly.
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    std::atomic<int> ends{0};
    // Both callbacks count. If the exception from the finish were reported as a failure of the
    // read, ends would be 2.
    auto reading7 = extractor->read(subscriber(nullptr, [&](std::exception_ptr) { ++ends; },
                                   [&] {
                                       ++ends;
                                       throw std::runtime_error("completion failed");
                                   }),
                    path, 0, 0);
    // No future is needed: join itself waits until the read, including its completion handler, is
    // done.
    extractor->join();
    EXPECT_EQ(ends, 1);
}

TEST_F(ExtractorFixture, AFailureWhileStartingReleasesTheExtractor) {
    TelemetryFile file;
    file.packet(ruma(0x585, 1));
    const auto path = write(file);
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    auto progress = Support::Progress::make();
    auto observation = progress->observe([](const Support::Progress&) { throw std::runtime_error("no progress"); });
    extractor->setProgress(progress);
    Ending refused;
    // The observer throws while the read is being set up on the calling thread, so the exception
    // leaves read() itself and does not go to the observer of the read.
    EXPECT_THROW((void)extractor->read(refused.observer(), path, 0, 0), std::runtime_error);
    EXPECT_FALSE(extractor->isRunning());
    // Without this the throwing observer would still be attached and the next start would fail in
    // the same way.
    extractor->setProgress(nullptr);
    Ending second;
    auto reading8 = extractor->read(second.observer(), path, 0, 0);
    EXPECT_EQ(second.errorText(), "");
}

TEST_F(ExtractorFixture, DisposingAnEndedReadLeavesTheNextReadAlone) {
    TelemetryFile file;
    for (uint16_t i = 0; i < 50; ++i) file.packet(ruma(0x585, i));
    const auto path = write(file);
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    Ending first;
    // The handle is kept beyond the end of its read on purpose, to be used while another read of
    // the same extractor runs.
    auto firstDisposal = extractor->read(first.observer(), path, 0, 0);
    EXPECT_EQ(first.errorText(), "");
    extractor->join();

    // The first read's disposal, run while the second read delivers its first packet.
    std::atomic<int> packets{0};
    Ending second;
    auto reading9 = extractor->read(second.observer([&](const PacketPointer&) {
                        // Runs on the worker of the second read. If the old handle acted on the
                        // extractor's current read, the second would stop after this packet
                        // instead of delivering 50.
                        if (++packets == 1) firstDisposal.cancel();
                    }),
                    path, 0, 0);
    EXPECT_EQ(second.errorText(), "");
    EXPECT_EQ(packets, 50);
}

TEST_F(ExtractorFixture, DisposalWaitsForTheRunningCallbackAndEndsDelivery) {
    TelemetryFile file;
    for (uint16_t i = 0; i < 3000; ++i) file.packet(ruma(0x585, i));
    const auto path = write(file);
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    std::atomic<int> packets{0};
    // disposed is set after cancel() has returned, so a callback that finds it true started too
    // late. inCallback is true from the first to the last line of a callback.
    std::atomic<bool> disposed{false};
    std::atomic<bool> inCallback{false};
    std::atomic<int> lateCalls{0};
    std::promise<void> first;
    // The first packet's callback goes on until the cancellation has begun:
    // the cancel must then wait for it, and no packet may follow.
    auto disposal = extractor->read(subscriber([&](const PacketPointer&) {
                                                       inCallback = true;
                                                       // Counted and not asserted here, as this runs on the
                                                       // worker; the test thread checks it after the join.
                                                       if (disposed) ++lateCalls;
                                                       if (++packets == 1) {
                                                           first.set_value();
                                                           while (!extractor->isCancelling()) std::this_thread::yield();
                                                       }
                                                       inCallback = false;
                                                   },
                                                   nullptr, nullptr),
                                    path, 0, 0);
    first.get_future().wait();
    // Progress settings change while the worker publishes progress.
    std::thread settings([&] {
        for (int i = 0; i < 200; ++i) {
            extractor->setProgressHandler([](double) {});
            extractor->setProgress(Support::Progress::make());
        }
    });
    disposal.cancel();
    // cancel() must not return before the running callback has. After it the owner may destroy
    // what the callback uses.
    EXPECT_FALSE(inCallback);
    disposed = true;
    // A std::thread that is destroyed before it is joined ends the program, and this one also uses
    // extractor.
    settings.join();
    extractor->join();
    EXPECT_EQ(lateCalls, 0);
    EXPECT_EQ(packets, 1);
}

TEST_F(ExtractorFixture, StartPosition) {
    TelemetryFile file;
    // The four junk bytes are followed by a 0x560 and then a 0x585 packet, so different searches
    // over one file stop at different places.
    file.bytes(std::vector<uint8_t>{1, 2, 3, 4}).packet(ruma(0x560, 1)).packet(ruma(0x585, 2));
    const auto path = write(file);
    auto rumaExtractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    EXPECT_EQ(rumaExtractor->startPosition(path, 0, {}), 4);
    // The result counts from the end of the skipped bytes: the first packet is at byte 4, and 4 -
    // 2 = 2.
    EXPECT_EQ(rumaExtractor->startPosition(path, 2, {}), 2);
    const auto second = static_cast<int64_t>(4 + ruma(0x560, 1).size());
    // Asking for a type passes over the 0x560 packet, although that would do as a start when no
    // type is named.
    EXPECT_EQ(rumaExtractor->startPosition(path, 0, {PacketType(RumaPacketType::hw)}), second);

    // Tavo's start words do not include the Ruma autonomy word.
    auto tavoExtractor = PacketStreamExtractor::make(InstrumentType::tavo, false, false, false);
    EXPECT_EQ(tavoExtractor->startPosition(path, 0, {}), second);

    // Qor and unknown instruments start at 0 without reading when no type is given.
    auto qorExtractor = PacketStreamExtractor::make(InstrumentType::qor, false, false, false);
    // The file does not exist, so a result without an error shows that it was not opened.
    EXPECT_EQ(qorExtractor->startPosition(directory / "missing.bin", 0, {}), 0);
    try {
        // The file has no Qor packet, so the search fails after reading it, and the error's text
        // names the types that were asked for.
        qorExtractor->startPosition(path, 0, {PacketType(QORPacketType::hk), PacketType(QORPacketType::mro)});
        ADD_FAILURE();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::didNotFoundStartPackage);
        EXPECT_EQ(error.text(), "[QOR HK Packet, QOR MRO Packet]");
    }
}

TEST(PacketStreamExtractor, TypedPacketByInstrumentAndAPID) {
    // These cases call extractPacket directly, with no file and no read, so an error is thrown to
    // the caller instead of ending a sequence.
    auto make = [](InstrumentType instrument, bool bds = false) {
        return PacketStreamExtractor::make(instrument, false, false, bds);
    };
    auto ccsds = [](const std::vector<uint8_t>& bytes) { return *CCSDS::fromBytes(bytes); };

    TelemetryWriter::RumaPacketSpec scienceSpec;
    scienceSpec.apid = 0x590;
    TelemetryWriter::RumaMetadataSpec metadata;
    metadata.aid = 3;
    metadata.eventNumber = 4;
    const auto science = make(InstrumentType::ruma)->extractPacket(
        ccsds(TelemetryWriter::rumaSciencePacket(scienceSpec, metadata, std::vector<uint8_t>(16, 1))));
    EXPECT_NE(dynamic_cast<RumaSciDataPacket*>(science.get()), nullptr);
    EXPECT_EQ(make(InstrumentType::ruma)->extractPacket(ccsds(ruma(0x582, 1)))->instrumentType(), InstrumentType::ruma);

    const auto hk = make(InstrumentType::qor)->extractPacket(ccsds(qor(0x6C2, 1)));
    EXPECT_NE(dynamic_cast<QorHkPacket*>(hk.get()), nullptr);
    // These APIDs give a null packet, which a read passes over without a number. Other APIDs, such
    // as 0x6C3 below, are an error, so the two kinds must not be mixed up.
    for (uint16_t dropped : {0x6E0, 0x6C0, 0x123, 0x6CD})
        EXPECT_EQ(make(InstrumentType::qor)->extractPacket(ccsds(qor(dropped, 1))), nullptr) << dropped;

    struct ErrorCase {
        InstrumentType instrument;
        std::vector<uint8_t> packet;
        ShardmillError::Case expected;
        // Left empty where the error case alone is compared.
        std::string text;
    };
    TelemetryWriter::RumaPacketSpec wrongSync;
    wrongSync.apid = 0x585;
    wrongSync.sync = 0x1234;
    TelemetryWriter::RumaPacketSpec wrongCRC;
    wrongCRC.apid = 0x585;
    wrongCRC.corruptCRC = true;
    // Ruma messages show the APID as four hexadecimal digits, 0580, while Qor messages show it in
    // decimal: 0x6C3 is 1731.
    const ErrorCase cases[] = {
        {InstrumentType::ruma, ruma(0x580, 1), ShardmillError::Case::undefinedPacketAPID,
         "Undefined packet APID: RUMA packet APID 0580 is undefined!"},
        {InstrumentType::qor, qor(0x6C3, 1), ShardmillError::Case::undefinedPacketAPID,
         "Undefined packet APID: QOR packet APID 1731 is undefined!"},
        {InstrumentType::ruma, TelemetryWriter::rumaPacket(wrongSync), ShardmillError::Case::wrongPacketSyncPattern,
         "Wrong Hardware packet sync pattern"},
        {InstrumentType::ruma, TelemetryWriter::rumaPacket(wrongCRC), ShardmillError::Case::wrongPacketCRC, ""},
        {InstrumentType::hek, ruma(0x585, 1), ShardmillError::Case::unknownInstrument,
         "The instrument the event is referring to is unknown"},
        {InstrumentType::unknown, ruma(0x585, 1), ShardmillError::Case::unknownInstrument, ""},
    };
    for (const auto& c : cases) {
        try {
            make(c.instrument)->extractPacket(ccsds(c.packet));
            // Reached when nothing was thrown. The check in the handler below could not notice
            // that.
            ADD_FAILURE() << c.text;
        } catch (const ShardmillError& error) {
            EXPECT_EQ(error.errorCase(), c.expected);
            if (!c.text.empty()) {
                EXPECT_EQ(std::string(error.what()), c.text);
            }
        }
    }
    // Tavo: APIDs of the Tavo table only.
    auto tavo = [](uint16_t apid) {
        return TelemetryWriter::tavoPacket(TelemetryWriter::tavoPacketSpec(apid, std::vector<uint8_t>(12, 3)));
    };
    EXPECT_NE(dynamic_cast<TavoHwPacket*>(make(InstrumentType::tavo)->extractPacket(ccsds(tavo(0x585))).get()),
              nullptr);
    for (uint16_t undefined : {0x58D, 0x560}) {
        try {
            make(InstrumentType::tavo)->extractPacket(ccsds(tavo(undefined)));
            ADD_FAILURE();
        } catch (const ShardmillError& error) {
            // The APID is printed in decimal: 0x58D is 1421 and 0x560 is 1376. text() gives this
            // part without the general wording that what() puts in front.
            EXPECT_EQ(error.text(), "Tavo packet APID " + std::to_string(undefined) + " is undefined!");
        }
    }
    auto tavoCRC = TelemetryWriter::tavoPacketSpec(0x585, std::vector<uint8_t>(12, 3));
    // A nonzero CRC error word in the trailer is enough to fail the packet, and the BDS setting
    // does not soften this.
    tavoCRC.trailer.crcError = 0x0100;
    try {
        make(InstrumentType::tavo, true)->extractPacket(ccsds(TelemetryWriter::tavoPacket(tavoCRC)));
        ADD_FAILURE();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::wrongPacketCRC);
    }
    auto tavoSync = TelemetryWriter::tavoPacketSpec(0x586, std::vector<uint8_t>(12, 3));
    // The trailer has a wrong sync word. The packet is now 0x586, so the message speaks of a
    // software packet, where the Ruma case with 0x585 named a hardware one.
    tavoSync.trailer.sync = 0x4321;
    try {
        make(InstrumentType::tavo)->extractPacket(ccsds(TelemetryWriter::tavoPacket(tavoSync)));
        ADD_FAILURE();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(std::string(error.what()), "Wrong Software packet sync pattern");
    }

    // Through the BDS emulator a sync error drops the packet; a CRC error still fails.
    EXPECT_EQ(make(InstrumentType::ruma, true)->extractPacket(ccsds(TelemetryWriter::rumaPacket(wrongSync))), nullptr);
    EXPECT_THROW(make(InstrumentType::ruma, true)->extractPacket(ccsds(TelemetryWriter::rumaPacket(wrongCRC))),
                 ShardmillError);
}

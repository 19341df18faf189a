/*
 * Checks one reading interface over five sources: a file, bytes held in memory, a view of the
 * caller's bytes, a stream that fails at a chosen offset, and a TCP connection. A test makes its
 * stream through a factory and opens it before reading; sequential calls move the position, while
 * readAt leaves it alone. A negative count means failure and a zero from readAt means the end, so
 * counts are compared as well as bytes. The data follows one counting pattern, which lets an
 * expected byte be worked out from its offset.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <thread>

#include "Network/LoopbackServer.hpp"
#include "Support/core/streams/InputStream.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Support::InputStream;

namespace {

// The value at index i is i modulo 256, since the uint8_t counter wraps after 255: index 501 holds
// 501 - 256 = 245. Bytes 256 apart are equal, so choose a test's offsets with that in mind.
std::vector<uint8_t> countingBytes(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// Members are initialised in the order of their declaration and path is built from directory, so
// directory has to stay above it. SetUp writes through a local ofstream, whose destructor flushes
// and closes the file before the test body opens it.
struct InputStreamFile : testing::Test {
    TelemetryWriter::TemporaryDirectory directory;
    std::vector<uint8_t> bytes = countingBytes(1000);
    std::filesystem::path path = directory / "bytes.bin";
    void SetUp() override {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

} // namespace

TEST_F(InputStreamFile, PositionedReadsLeaveTheStreamWhereItStands) {
    auto file = InputStream::file(path, 64);
    auto memory = InputStream::memory(bytes);
    for (auto* stream : {file.get(), memory.get()}) {
        stream->open();
        uint8_t first[10];
        ASSERT_EQ(stream->read(first, 10), 10);
        // From several threads at once, each its own range.
        std::vector<std::vector<uint8_t>> ranges(4, std::vector<uint8_t>(300));
        // Thread i writes only counts[i] and ranges[i], so the threads need no lock; the joins
        // come before the results are read.
        std::vector<int64_t> counts(4);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] { counts[i] = stream->readAt(250 * i, ranges[i].data(), 300); });
        for (auto& thread : threads) thread.join();
        for (int i = 0; i < 4; ++i) {
            // Ranges start 250 apart and are 300 long, so neighbours overlap by 50 bytes. The last
            // one starts at 750 and gets min(300, 1000 - 750) = 250, a short count and not an
            // error.
            const int64_t expected = std::min<int64_t>(300, 1000 - 250 * i);
            ASSERT_EQ(counts[i], expected) << i;
            EXPECT_TRUE(std::equal(ranges[i].begin(), ranges[i].begin() + expected, bytes.begin() + 250 * i)) << i;
        }
        EXPECT_EQ(stream->readAt(1000, ranges[0].data(), 10), 0);
        // The stream itself goes on after its own first read.
        uint8_t next = 0;
        ASSERT_EQ(stream->read(&next, 1), 1);
        EXPECT_EQ(next, 10);
        EXPECT_EQ(stream->position(), 11);
    }
}

TEST_F(InputStreamFile, DiscardPassesOverTheBlockAndThenTheFile) {
    // A block of 64 bytes: a discard of 500 takes what the block holds and
    // passes over the rest in the file; a discard beyond the end ends the stream.
    auto stream = InputStream::file(path, 64);
    stream->open();
    uint8_t byte = 0;
    ASSERT_EQ(stream->read(&byte, 1), 1);
    stream->discard(500);
    EXPECT_EQ(stream->position(), 501);
    ASSERT_EQ(stream->read(&byte, 1), 1);
    EXPECT_EQ(byte, bytes[501]);
    // The position is 502 here and 498 bytes remain, so the discard stops at the end, which is not
    // an error.
    stream->discard(2000);
    EXPECT_FALSE(stream->hasBytesAvailable());
    EXPECT_FALSE(stream->streamError());
}

TEST(InputStream, AViewReadsTheCallersBytesWhereTheyLie) {
    const auto bytes = countingBytes(100);
    // The view covers the values 10 to 59. Its peek returns a pointer into the caller's own array,
    // so that array has to outlive the view.
    auto view = InputStream::view({bytes.data() + 10, 50});
    view->open();
    EXPECT_EQ(view->bytesInBlock(), 50u);
    EXPECT_EQ(view->peek(50), bytes.data() + 10);
    EXPECT_EQ(view->peek(51), nullptr);
    view->skip(45);
    uint8_t rest[10] = {};
    EXPECT_EQ(view->read(rest, 10), 5);
    EXPECT_EQ(rest[4], 59);
    EXPECT_FALSE(view->hasBytesAvailable());
    uint8_t at[5] = {};
    // Offsets count from the start of the view, not of the array: 48 is the value 58, and two
    // bytes are left there.
    EXPECT_EQ(view->readAt(48, at, 5), 2);
    EXPECT_EQ(at[1], 59);
}

TEST(InputStream, AFailingStreamDeliversTheBytesBeforeItsFailure) {
    const auto bytes = countingBytes(100);
    const auto error = std::make_error_code(std::errc::io_error);
    auto stream = InputStream::failing(bytes, 60, error);
    stream->open();
    uint8_t buffer[100];
    ASSERT_EQ(stream->read(buffer, 50), 50);
    // This needs bytes 50 to 69 and the failure sits at 60, so peek gives null and the error is
    // set at once. From then on read returns -1 although bytes 50 to 59 were not delivered, while
    // readAt still serves offsets below 60.
    EXPECT_EQ(stream->peek(20), nullptr);
    EXPECT_EQ(stream->streamError(), error);
    EXPECT_EQ(stream->readAt(55, buffer, 10), 5);
    EXPECT_EQ(stream->readAt(60, buffer, 10), -1);
    EXPECT_EQ(stream->read(buffer, 20), -1);

    // Read byte by byte, the failure comes where it was put.
    auto again = InputStream::failing(bytes, 60, error);
    again->open();
    int64_t delivered = 0;
    while (again->hasBytesAvailable() && again->read(buffer, 1) == 1) ++delivered;
    EXPECT_EQ(delivered, 60);
    EXPECT_EQ(again->streamError(), error);
}

TEST(InputStreamTCP, ReadsWhatTheServerSendsUntilItCloses) {
    const auto bytes = countingBytes(200000);
    Network::LoopbackServer server(bytes);
    auto stream = InputStream::tcp("127.0.0.1", server.port(), 4096);
    EXPECT_TRUE(stream->isLive());
    EXPECT_EQ(stream->name(), "127.0.0.1:" + std::to_string(server.port()));
    stream->open();
    ASSERT_FALSE(stream->streamError()) << stream->streamErrorText();
    // Runs longer than the block, single bytes and peeks, as the packet readers take them.
    std::vector<uint8_t> read(bytes.size());
    std::size_t at = 0;
    ASSERT_EQ(stream->read(read.data(), 10000), 10000);
    at += 10000;
    // A run of 6000 does not fit the 4096-byte block, yet peek has to hand it out in one piece. It
    // is copied before skip moves the stream on.
    const uint8_t* run = stream->peek(6000);
    ASSERT_NE(run, nullptr);
    std::copy(run, run + 6000, read.begin() + at);
    stream->skip(6000);
    at += 6000;
    // 184000 bytes are left. Once the server has closed, hasBytesAvailable must turn false by
    // itself, since a read returning 0 would fail the assertion below.
    while (stream->hasBytesAvailable()) {
        const auto count = stream->read(read.data() + at, 777);
        ASSERT_GT(count, 0);
        at += static_cast<std::size_t>(count);
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(stream->streamError());
    EXPECT_EQ(stream->position(), int64_t(bytes.size()));
}

TEST(InputStreamTCP, AConnectionThatCannotBeMadeIsTheStreamsError) {
    struct Case {
        std::string host;
        uint16_t port;
        std::error_code expected;
    };
    const Case cases[] = {
        {"127.0.0.1", Network::LoopbackServer::closedPort(), std::make_error_code(std::errc::connection_refused)},
        {"no such host.invalid", 5000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        auto stream = InputStream::tcp(c.host, c.port);
        stream->open();
        ASSERT_TRUE(stream->streamError());
        // An empty expected code converts to false and means that only the category is compared.
        if (c.expected)
            EXPECT_EQ(*stream->streamError(), c.expected);
        else
            EXPECT_EQ(stream->streamError()->category(), InputStream::addressCategory());
        EXPECT_FALSE(stream->streamErrorText().empty());
        EXPECT_FALSE(stream->hasBytesAvailable());
        uint8_t byte;
        EXPECT_LT(stream->read(&byte, 1), 0);
    }
}

TEST(InputStreamTCP, AnInterruptionEndsAReadThatWaitsForTheServer) {
    const auto bytes = countingBytes(100);
    Network::LoopbackServer server(bytes, 40);
    auto stream = InputStream::tcp("127.0.0.1", server.port());
    stream->open();
    ASSERT_FALSE(stream->streamError()) << stream->streamErrorText();
    std::vector<uint8_t> head(40);
    ASSERT_EQ(stream->read(head.data(), 40), 40);
    // The server holds the rest back: the next read waits until interrupted.
    std::thread reader([&] {
        uint8_t more[10];
        EXPECT_LT(stream->read(more, 10), 0);
    });
    // Nothing makes the reader enter its read first, so the interruption may come before or during
    // it; either way the read must return a negative count.
    stream->interrupt();
    reader.join();
    ASSERT_TRUE(stream->streamError());
    EXPECT_EQ(*stream->streamError(), std::make_error_code(std::errc::operation_canceled));
    EXPECT_FALSE(stream->hasBytesAvailable());
}

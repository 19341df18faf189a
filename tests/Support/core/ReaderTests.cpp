/*
 * Checks how Reader turns the bytes of an InputStream into numbers, text and arrays in the chosen
 * byte order. In the usual path openMemory supplies an opened stream, a Reader borrows it, and
 * each successful read moves the stream on, so the order of the calls within a test matters. Reads
 * into a destination return a count, while those returning the value itself give 0 when no bytes
 * are left. CapturedLog collects the warnings for comparison.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "Support/core/streams/Reader.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Support::InputStream;
using Support::Reader;

namespace {

// Opens the stream before handing it over. The caller must keep the result alive as long as a
// Reader built on it.
std::unique_ptr<InputStream> openMemory(std::vector<uint8_t> bytes) {
    auto stream = InputStream::memory(std::move(bytes));
    stream->open();
    return stream;
}

// A logger that writes into a string, to check the reader's warnings.
struct CapturedLog {
    // The sink keeps a reference to this stream. Declared before the logger, it is destroyed after
    // it.
    std::ostringstream text;
    std::shared_ptr<spdlog::logger> logger;
    CapturedLog() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text);
        // Level and message only: without a time stamp the text can be compared.
        sink->set_pattern("%l|%v");
        logger = std::make_shared<spdlog::logger>("ReaderTest", sink);
        logger->set_level(spdlog::level::info);
    }
};

} // namespace

TEST(Reader, FixedWidthReadsFollowTheByteOrder) {
    const std::vector<uint8_t> bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    for (bool bigEndian : {true, false}) {
        auto stream = openMemory(bytes);
        Reader reader(*stream, bigEndian);
        uint16_t u16 = 0;
        uint8_t u8 = 0;
        uint32_t u32 = 0;
        EXPECT_EQ(reader.read(u16), 2);
        EXPECT_EQ(u16, bigEndian ? 0x1234 : 0x3412);
        EXPECT_EQ(reader.read(u8), 1);
        EXPECT_EQ(u8, 0x56);
        // This read starts at offset 3, so values need no alignment in the stream: the bytes 78 9A
        // BC DE are taken in either order.
        EXPECT_EQ(reader.read(u32), 4);
        EXPECT_EQ(u32, bigEndian ? 0x789ABCDEu : 0xDEBC9A78u);

        auto again = openMemory(bytes);
        Reader whole(*again, bigEndian);
        EXPECT_EQ(whole.readUInt64(), bigEndian ? 0x123456789ABCDEF0ull : 0xF0DEBC9A78563412ull);
    }
}

TEST(Reader, SignedAndFloatingPointValues) {
    // -2 as int16, -3 as int32, 1.5f, -2.25 as double; big-endian, then the same little-endian.
    const std::vector<uint8_t> big{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0x3F, 0xC0, 0x00, 0x00,
                                   0xC0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    auto stream = openMemory(big);
    Reader reader(*stream, true);
    // The first six bytes are cut as FE, FF FF, FF and FF FD, which checks the sign at both
    // widths. The last byte, 80, is the smallest int8.
    EXPECT_EQ(reader.readInt8(), -2);
    EXPECT_EQ(reader.readInt16(), -1);
    EXPECT_EQ(reader.readInt8(), -1);
    EXPECT_EQ(reader.readInt16(), -3);
    EXPECT_FLOAT_EQ(reader.readFloat(), 1.5f);
    EXPECT_DOUBLE_EQ(reader.readDouble(), -2.25);
    EXPECT_EQ(reader.readInt8(), -128);

    const std::vector<uint8_t> little{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0,
                                      0xFD, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto littleStream = openMemory(little);
    Reader littleReader(*littleStream, false);
    EXPECT_FLOAT_EQ(littleReader.readFloat(), 1.5f);
    EXPECT_DOUBLE_EQ(littleReader.readDouble(), -2.25);
    EXPECT_EQ(littleReader.readInt32(), -3);
    EXPECT_EQ(littleReader.readInt64(), -2);
}

TEST(Reader, ShortReadReturnsTheCountAndKeepsTheDestination) {
    auto stream = openMemory({1, 2, 3});
    Reader reader(*stream, true);
    uint32_t value = 77;
    // The three bytes are consumed although they are too few for a uint32, so a caller cannot
    // retry with a smaller type.
    EXPECT_EQ(reader.read(value), 3);
    EXPECT_EQ(value, 77u);
    EXPECT_FALSE(stream->hasBytesAvailable());
    // Nothing left: the warning, 0, and the destination still unchanged.
    CapturedLog log;
    Reader logging(*stream, true, log.logger);
    EXPECT_EQ(logging.read(value), 0);
    EXPECT_EQ(value, 77u);
    // The whole log must match, so a second warning would fail too; just the number after the
    // label is left open.
    EXPECT_THAT(log.text.str(), testing::MatchesRegex("warning\\|read\\(uint32:\\):[0-9]+ stream does not contain "
                                                      "bytes to read\n"));
    EXPECT_EQ(logging.readUInt16(), 0);
}

TEST(Reader, IntReadFillsTheLowHalf) {
    auto stream = openMemory({0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x05});
    Reader reader(*stream, true);
    // readInt takes four bytes and replaces the low 32 bits only, so the upper half must be set
    // beforehand. With 0 there, 00 00 01 02 gives 258; with 7 there, reading 5 keeps the 7.
    int64_t value = 0;
    EXPECT_EQ(reader.readInt(value), 4);
    EXPECT_EQ(value, 258);
    int64_t withHigh = int64_t{7} << 32;
    EXPECT_EQ(reader.readInt(withHigh), 4);
    EXPECT_EQ(withHigh, (int64_t{7} << 32) | 5);
}

TEST(Reader, OffsetAcceptsAtMostTheWorkBuffer) {
    auto stream = openMemory(std::vector<uint8_t>(3000, 9));
    CapturedLog log;
    Reader reader(*stream, true, log.logger);
    EXPECT_EQ(reader.offset(1024), 1024);
    EXPECT_EQ(log.text.str(), "");
    // One byte over the limit and a negative length are both refused: they return 0 and skip
    // nothing. The position checked below is still 1024, although 1976 bytes remain.
    EXPECT_EQ(reader.offset(1025), 0);
    EXPECT_EQ(reader.offset(-1), 0);
    EXPECT_THAT(log.text.str(), testing::HasSubstr("offset(length:):"));
    EXPECT_EQ(stream->position(), 1024);
}

TEST(Reader, LengthPrefixedText) {
    // Each text follows a two-byte big-endian length: 0, then 3, then 0x0401 = 1025, and last a 5
    // with only two letters behind it.
    std::vector<uint8_t> bytes{0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x04, 0x01};
    bytes.insert(bytes.end(), 0x401, 'z'); // a text longer than the work buffer
    bytes.insert(bytes.end(), {0x00, 0x05, 'x', 'y'});
    auto stream = openMemory(bytes);
    CapturedLog log;
    Reader reader(*stream, true, log.logger);
    std::string text = "old";
    // An empty text returns 2 rather than 0, so the result cannot be taken as the text's length
    // here. The old content is still replaced.
    EXPECT_EQ(reader.read(text), 2);
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader.read(text), 3);
    EXPECT_EQ(text, "abc");
    // A prefix of 1025 fails with a warning on the logger, nothing on standard
    // output, and its text is passed over so the next prefix is read as one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.read(text), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(log.text.str(), testing::HasSubstr("warning|read(string:)"));
    // A text cut short holds only the bytes that came, not "xyc" from the work buffer.
    EXPECT_EQ(reader.read(text), 2);
    EXPECT_EQ(text, "xy");
}

TEST(Reader, FixedLengthTextKeepsOnlyTheBytesRead) {
    // Eight letters and eight NULs give a 16-character text; nothing is trimmed.
    std::vector<uint8_t> bytes{'C', 'O', 'R', 'V', 'A', 'L', 'E', '!', 0, 0, 0, 0, 0, 0, 0, 0, 'x', 'y'};
    auto stream = openMemory(bytes);
    Reader reader(*stream, true);
    std::string text;
    EXPECT_EQ(reader.read(text, 16), 16);
    // The length 16 keeps the NULs in the expected string; without it the literal would end after
    // the eight letters.
    EXPECT_EQ(text, std::string("CORVALE!\0\0\0\0\0\0\0\0", 16));
    // Only two bytes remain: the count is 2, and nothing of the earlier read
    // shows in the text.
    EXPECT_EQ(reader.read(text, 4), 2);
    EXPECT_EQ(text, "xy");
    EXPECT_EQ(reader.read(text, 4), 0);
    EXPECT_EQ(text, "xy"); // nothing available: the text is kept

    // C3 opens a two-byte UTF-8 sequence, but 28 cannot continue it. Both bytes count as read and
    // the text is emptied, unlike the case above where nothing was available.
    auto invalid = openMemory({0xC3, 0x28});
    Reader invalidReader(*invalid, true);
    text = "kept";
    EXPECT_EQ(invalidReader.read(text, 2), 2);
    EXPECT_EQ(text, "");
}

TEST(Reader, DataReadTakesWhatComes) {
    auto stream = openMemory({1, 2, 3});
    Reader reader(*stream, true);
    EXPECT_EQ(reader.readData(2), (std::vector<uint8_t>{1, 2}));
    std::vector<uint8_t> data;
    // Five bytes are asked for and one is left: the count and the size of the vector are both 1,
    // with no padding.
    EXPECT_EQ(reader.read(data, 5), 1);
    EXPECT_EQ(data, (std::vector<uint8_t>{3}));
}

TEST(Reader, ArraysAndMatrices) {
    auto stream = openMemory({1, 2, 3, 4, 5, 6});
    Reader reader(*stream, true);
    // The first argument is the length of a row and the second the number of rows. A negative
    // number of rows gives no rows, while a row length of 0 still gives the rows, each empty.
    EXPECT_EQ(reader.readUInt8Matrix(2, 3),
              (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(reader.readUInt8Matrix(2, -1).empty());
    EXPECT_EQ(reader.readUInt8Matrix(0, 2), (std::vector<std::vector<uint8_t>>{{}, {}}));
    EXPECT_TRUE(reader.readUInt16Array(0).empty());
    // Past the end every element is 0 and the list still has its length.
    EXPECT_EQ(reader.readUInt32Array(2), (std::vector<uint32_t>{0, 0}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> floats;
    for (float f : {nan, 1.5f, inf}) {
        uint32_t bits = std::bit_cast<uint32_t>(f);
        // Writes the most significant byte first, to match the big-endian readers below.
        for (int shift = 24; shift >= 0; shift -= 8) floats.push_back(static_cast<uint8_t>(bits >> shift));
    }
    auto zeroed = openMemory(floats);
    Reader zeroReader(*zeroed, true);
    // With true, NaN and infinity become 0 and finite values pass unchanged.
    EXPECT_EQ(zeroReader.readFloatArray(3, true), (std::vector<float>{0, 1.5f, 0}));
    auto kept = openMemory(floats);
    Reader keptReader(*kept, true);
    const auto raw = keptReader.readFloatArray(3, false);
    // The elements are checked one by one because NaN is not equal to itself, so comparing whole
    // vectors would fail. The size is asserted first to make the indexing valid.
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_TRUE(std::isnan(raw[0]));
    EXPECT_TRUE(std::isinf(raw[2]));
}

TEST(Reader, OwnsOnlyTheStreamItOpened) {
    // No path or an empty one gives null, but a path that cannot be opened throws, so a caller has
    // two cases to handle.
    EXPECT_EQ(Reader::open(std::nullopt, true), nullptr);
    EXPECT_EQ(Reader::open(std::filesystem::path(), true), nullptr);
    EXPECT_THROW(Reader::open(std::filesystem::path("/nonexistent/corvale/file"), true), std::system_error);

    TelemetryWriter::TemporaryDirectory directory;
    const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04};
    TelemetryWriter::writeFile(directory / "trace.bin", bytes);
    auto owning = Reader::open(directory / "trace.bin", false);
    ASSERT_NE(owning, nullptr);
    EXPECT_EQ(owning->readUInt32(), 0x04030201u);

    auto stream = openMemory({5, 6});
    { Reader borrowing(*stream, true); }
    // The borrowing Reader is gone by now; the stream must still be open with its bytes unread.
    EXPECT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->hasBytesAvailable());
}

/*
 * Checks how StreamReader cuts files and a pipe into lines at a chosen delimiter. The fixture
 * writes bytes to a temporary file, a factory opens it, and lines are taken by nextLine, lines or
 * iteration, which all move the same position in the reader. A nullopt from nextLine can mean the
 * end or a failed read, and readError tells the two apart. After either, rewind resets the reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "Support/core/streams/StreamReader.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Support::StreamReader;

namespace {

class StreamReaderTest : public ::testing::Test {
protected:
    // Uses one file name, so each call replaces the bytes of the call before. Binary mode keeps
    // line endings as given.
    std::filesystem::path write(const std::string& bytes) {
        auto path = dir_ / "file.txt";
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TelemetryWriter::TemporaryDirectory dir_;
};

// Asks n times without stopping at nullopt, so calls made after the end are checked as well.
std::vector<std::optional<std::string>> calls(StreamReader& reader, int n) {
    std::vector<std::optional<std::string>> result;
    for (int i = 0; i < n; ++i) result.push_back(reader.nextLine());
    return result;
}

using Lines = std::vector<std::optional<std::string>>;

} // namespace

TEST_F(StreamReaderTest, CutsLinesAtTheDelimiter) {
    struct Case {
        std::string bytes;
        Lines expected;
    };
    // A delimiter at the end adds no empty line, an empty line between two delimiters is kept, and
    // \r stays in the line when only \n separates.
    const Case cases[] = {
        {"a\nb\n", {"a", "b", std::nullopt, std::nullopt}},
        {"a\nb", {"a", "b", std::nullopt, std::nullopt}},
        {"a\n\nb", {"a", "", "b", std::nullopt}},
        {"", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"x\r\ny\r\n", {"x\r", "y\r", std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        auto reader = StreamReader::fromPath(write(c.bytes), "\n", StreamReader::Encoding::ascii, 4096);
        ASSERT_TRUE(reader);
        EXPECT_EQ(calls(*reader, 4), c.expected) << "file: " << c.bytes;
    }
}

TEST_F(StreamReaderTest, FindsDelimitersSplitAcrossChunksAndAnyChunkSizeGivesTheSameLines) {
    std::string content;
    // The varying number of x moves the two-character delimiter to different places relative to
    // the chunk borders; a chunk of 1 splits it every time.
    for (int i = 0; i < 3000; ++i) content += "line " + std::to_string(i) + std::string(i % 17, 'x') + "<>";
    auto path = write(content);
    std::vector<std::string> reference;
    for (std::ptrdiff_t chunk : {1, 2, 3, 7, 4048, 4096, 1 << 20}) {
        auto reader = StreamReader::fromPath(path, "<>", StreamReader::Encoding::ascii, chunk);
        ASSERT_TRUE(reader);
        auto lines = reader->lines();
        ASSERT_EQ(lines.size(), 3000u) << "chunk " << chunk;
        if (reference.empty()) reference = lines;
        EXPECT_EQ(lines, reference) << "chunk " << chunk;
    }
    EXPECT_EQ(reference[0], "line 0");
    EXPECT_EQ(reference[2999], "line 2999" + std::string(2999 % 17, 'x'));
}

TEST_F(StreamReaderTest, StaysAtTheEndUntilRewound) {
    // A chunk of 4 is shorter than either line, so each has to be put together from several reads.
    auto reader = StreamReader::fromPath(write("first\nsecond\n"), "\n", StreamReader::Encoding::ascii, 4);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(reader->nextLine(), std::nullopt);
    EXPECT_TRUE(reader->atEof());
    reader->rewind();
    EXPECT_EQ(reader->nextLine(), "first");
    reader->close();
    // Closing a second time must be harmless.
    reader->close();
}

TEST_F(StreamReaderTest, IterationStopsAtALineThatCannotBeDecoded) {
    auto path = write("one\ntw\xC3\xA9\nthree\n");
    auto ascii = StreamReader::fromPath(path, "\n", StreamReader::Encoding::ascii, 4096);
    ASSERT_TRUE(ascii);
    std::vector<std::string> seen;
    for (const auto& line : *ascii) seen.push_back(line);
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
    // The undecodable line is consumed; the next call goes on after it.
    EXPECT_EQ(ascii->nextLine(), "three");

    // C3 A9 is valid UTF-8 though not ASCII, so with this encoding the same file gives all three
    // lines.
    auto utf8 = StreamReader::fromPath(path, "\n", StreamReader::Encoding::utf8, 4096);
    EXPECT_EQ(utf8->lines(), (std::vector<std::string>{"one", "tw\xC3\xA9", "three"}));
}

TEST_F(StreamReaderTest, IteratorKeepsItsReaderAlive) {
    auto reader = StreamReader::fromPath(write("a\nb\n"), "\n", StreamReader::Encoding::ascii, 4096);
    auto it = reader->begin();
    reader.reset();
    EXPECT_EQ(*it, "a");
    ++it;
    EXPECT_EQ(*it, "b");
    ++it;
    // A default-constructed iterator marks the end, which the second step past "b" must reach.
    EXPECT_TRUE(it == StreamReader::Iterator());
}

TEST_F(StreamReaderTest, RefusesWhatItCannotRead) {
    auto missing = dir_ / "missing.txt";
    // For a missing file fromPath returns null, while fromURL throws.
    EXPECT_FALSE(StreamReader::fromPath(missing));
    EXPECT_THROW(StreamReader::fromURL(missing), std::filesystem::filesystem_error);
    auto path = write("a\n");
    // The delimiter has to exist in the encoding: C2 B6 is one character in UTF-8 and has no ASCII
    // form. A chunk size of 0 is refused below in the same way, with null.
    EXPECT_FALSE(StreamReader::fromPath(path, "\xC2\xB6", StreamReader::Encoding::ascii));
    EXPECT_TRUE(StreamReader::fromPath(path, "\xC2\xB6", StreamReader::Encoding::utf8));
    EXPECT_FALSE(StreamReader::fromPath(path, "\n", StreamReader::Encoding::ascii, 0));
}

// A failed read ends the lines without the incomplete one before it and keeps
// its error: a directory, and a pipe that has nothing more yet (a read error
// after lines were delivered).
TEST_F(StreamReaderTest, AFailedReadEndsTheLinesAndKeepsItsError) {
    auto directory = StreamReader::fromPath(dir_.path(), "\n", StreamReader::Encoding::ascii, 4096);
    // Opening a directory succeeds; the failure shows only at the first read, so a non-null reader
    // does not mean that its lines can be read.
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->nextLine(), std::nullopt);
    ASSERT_TRUE(directory->readError());
    EXPECT_EQ(directory->readError()->value(), EISDIR);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = "a\nb\npartial";
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // The write end stays open, so a blocking read of the emptied pipe would wait for good.
    // Non-blocking, it fails with EAGAIN instead.
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    auto reader = StreamReader::fromDescriptor(ends[0], "\n", StreamReader::Encoding::ascii, 4096);
    ASSERT_TRUE(reader);
    EXPECT_EQ(calls(*reader, 4), (Lines{"a", "b", std::nullopt, std::nullopt}));
    ASSERT_TRUE(reader->readError());
    EXPECT_EQ(reader->readError()->value(), EAGAIN);
    ::close(ends[1]);
    // Rewinding also clears the kept error.
    reader->rewind();
    EXPECT_FALSE(reader->readError());

    // In contrast to the pipe, a true end of file delivers the last line even without its
    // delimiter, and leaves no error.
    auto file = StreamReader::fromPath(write("a\nb"), "\n", StreamReader::Encoding::ascii, 4096);
    EXPECT_EQ(file->lines(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(file->readError());
}

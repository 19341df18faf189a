/*
 * Checks that replacing a file is all or nothing. Each test writes into a fresh temporary
 * directory, then compares the target's bytes and the directory's listing, because a correct
 * target could still have a leftover temporary beside it. Failures are forced by a limit on file
 * size, by a target that can't be renamed over and by a writer that throws; after a failed write
 * the old bytes must still be there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "Support/core/streams/FileReplacement.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestFiles/FileSizeLimit.hpp"

namespace fs = std::filesystem;

namespace {

// Counts up from `first` and wraps after 255, so 2168 bytes from 7 end in 126. Different starts
// give contents that can't be mistaken for each other.
std::vector<uint8_t> bytesOf(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A file that can't be opened also reads as empty, so the test of an empty replacement checks the
// listing too.
std::vector<uint8_t> contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because the iterator's order is unspecified. Hidden names are included, which a leftover
// temporary may have.
std::vector<std::string> entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Masks off the file type, leaving the permission bits.
mode_t permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

TEST(FileReplacement, WritesExactlyTheBytesAndLeavesNothingBeside) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto target = directory / "M1.C2";
    const auto first = bytesOf(2168, 7);
    Support::replaceFile(target, first);
    EXPECT_EQ(contents(target), first);
    // A shorter replacement leaves no tail of the longer one.
    const auto second = bytesOf(1000, 90);
    Support::replaceFile(target, second);
    EXPECT_EQ(contents(target), second);
    Support::replaceFile(target, {});
    EXPECT_TRUE(contents(target).empty());
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"M1.C2"});
}

TEST(FileReplacement, KeepsThePermissionsOfTheFileItReplaces) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto target = directory / "table";
    // A new file gets what the umask leaves of 0666, as any file the program creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    Support::replaceFile(target, bytesOf(10, 0));
    EXPECT_EQ(permissions(target), 0666 & ~mask);
    // A mode set by hand, to show that the replacement takes it from the old file. With a mask of
    // 022, a newly created file would have 0644 instead.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    Support::replaceFile(target, bytesOf(20, 0));
    EXPECT_EQ(permissions(target), 0640u);
}

// The disk fills while the new bytes are written (no file may grow past 1,000
// bytes): the old file is untouched and no temporary is left.
TEST(FileReplacement, AFullDiskLeavesTheOldFileWhole) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto target = directory / "spectrometer.instrument";
    const auto old = bytesOf(800, 1);
    Support::replaceFile(target, old);
    {
        // The 2168 new bytes don't fit under the limit. The inner block lifts it again before the
        // results are read.
        const TestFiles::FileSizeLimit fullDisk(1000);
        EXPECT_THROW(Support::replaceFile(target, bytesOf(2168, 3)), std::system_error);
    }
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"spectrometer.instrument"});
}

TEST(FileReplacement, AFailedRenameRemovesTheTemporary) {
    TelemetryWriter::TemporaryDirectory directory;
    // A file can't be renamed over a directory, so the bytes are written and only the last step
    // fails.
    fs::create_directory(directory / "table");
    fs::create_directory(directory / "table" / "inside");
    try {
        Support::replaceFile(directory / "table", bytesOf(10, 0));
        FAIL() << "a directory was replaced";
    } catch (const std::system_error& error) {
        // The error must name the target the caller asked for, not just a temporary the caller has
        // never heard of.
        EXPECT_NE(std::string(error.what()).find((directory / "table").string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"table"});
    // Here the failure comes earlier: there is no directory to write into.
    EXPECT_THROW(Support::replaceFile(directory / "no-such-directory" / "table", bytesOf(10, 0)), std::system_error);
}

TEST(FileReplacement, ListingsSkipHiddenAndTemporaryNames) {
    // A leading dot or the ending ".saving" causes a skip. "saving" without a dot and
    // "table.savings" come close and must stay listed.
    const struct {
        const char* name;
        bool skipped;
    } cases[] = {
        {"M1.C2", false},
        {"spectrometerA8E0.instrument", false},
        {"table.plist", false},
        {"table.savings", false},
        {"saving", false},
        {".DS_Store", true},
        {".M1.C2.saving-00000000075bcd15", true},
        {"table.saving", true},
        {"M1.C2.saving", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Support::isHiddenOrTemporaryFileName(c.name), c.skipped) << c.name;
}

// Bytes streamed in pieces of every size land as one file; a writer that
// fails halfway leaves the old file and no temporary, and its error comes
// through as it was thrown.
TEST(FileReplacement, StreamsWhatAWriterProduces) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto target = directory / "project.corvale";
    const auto old = bytesOf(300, 9);
    Support::replaceFile(target, old);
    const auto streamed = bytesOf(3 << 20, 5);
    // The sizes are used in turn and the last piece is cut to fit: the first five cover 2,801,256
    // of the 3,145,728 bytes, then 1, 7, 4096 and the remaining 340,368 follow.
    const size_t pieces[] = {1, 7, 4096, 700'000, 2 << 20};
    const auto writePieces = [&](Support::ByteSink& sink, size_t stopAt) {
        size_t at = 0;
        for (size_t i = 0; at < streamed.size(); ++i) {
            // Checked before each piece, so the writer stops at the first boundary at or past
            // `stopAt`. Half is 1,572,864: four pieces reach only 704,104, the fifth passes it,
            // and the sixth is never written.
            if (at >= stopAt) throw std::runtime_error("the writer gave up");
            const size_t count = std::min(pieces[i % std::size(pieces)], streamed.size() - at);
            sink.write({streamed.data() + at, count});
            at += count;
        }
    };
    try {
        // Fails with most of the new bytes already streamed, so the old file survives only if they
        // went somewhere else.
        Support::replaceFileStreamed(target, [&](Support::ByteSink& sink) { writePieces(sink, streamed.size() / 2); });
        FAIL() << "the failure was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the writer gave up");
    }
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"project.corvale"});

    Support::replaceFileStreamed(target, [&](Support::ByteSink& sink) { writePieces(sink, streamed.size()); });
    EXPECT_EQ(contents(target), streamed);
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"project.corvale"});
    {
        const TestFiles::FileSizeLimit fullDisk(1 << 20);
        // SIZE_MAX is never reached, so the writer itself doesn't give up and the error has to
        // come from the limit. The fifth piece crosses it, and the target keeps the bytes of the
        // previous stream.
        EXPECT_THROW(Support::replaceFileStreamed(target, [&](Support::ByteSink& sink) { writePieces(sink, SIZE_MAX); }),
                     std::system_error);
    }
    EXPECT_EQ(contents(target), streamed);
    EXPECT_EQ(entries(directory.path()), std::vector<std::string>{"project.corvale"});
}

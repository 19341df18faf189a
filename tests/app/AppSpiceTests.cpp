/*
 * Checks how the spice directory is opened from a path setting and a bookmark, and that spice work
 * runs on a single serial queue. AppSpice keeps the open directory between calls, so each
 * directory test begins and ends by closing it. A refresh reads the settings, may write a renewed
 * bookmark back to them, and logs a bookmark it cannot resolve.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/spice/AppSpice.hpp"

using namespace Corvale;

namespace {

// Keeps the settings in memory. bookmarkWrites counts only writes made through the interface; the
// tests assign the fields directly, so the counter shows what a refresh itself has written.
struct Settings : SpiceDirectorySettings {
    std::optional<std::filesystem::path> directory;
    std::optional<std::vector<uint8_t>> bookmark;
    int bookmarkWrites = 0;

    std::optional<std::filesystem::path> spiceDirectory() const override { return directory; }
    std::optional<std::vector<uint8_t>> spiceDirectoryBookmark() const override { return bookmark; }
    void setSpiceDirectoryBookmark(std::optional<std::vector<uint8_t>> value) override {
        bookmark = std::move(value);
        ++bookmarkWrites;
    }
    // Sets path and bookmark to agree. The bookmark is just the bytes of the path, which lets a
    // test read it back as text.
    void remember(const std::filesystem::path& path) {
        directory = path;
        const auto text = path.string();
        bookmark = std::vector<uint8_t>(text.begin(), text.end());
    }
};

// Each test starts and ends with no directory open.
struct AppSpiceDirectory : ::testing::Test {
    void SetUp() override { close(); }
    void TearDown() override { close(); }
    // Settings without a bookmark make a refresh drop whatever directory is open.
    static void close() {
        Settings none;
        AppSpice::refreshSpiceDirectoryAccess(none);
    }
    TelemetryWriter::TemporaryDirectory temporary;
};

} // namespace

TEST_F(AppSpiceDirectory, NothingToOpenWithoutABookmark) {
    Settings settings;
    TestLog::LogCapture log("AppSpice");
    AppSpice::refreshSpiceDirectoryAccess(settings);
    EXPECT_FALSE(AppSpice::spiceDirectory());
    // Having no bookmark is an ordinary state and must not be logged as a failure.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AppSpiceDirectory, OpensTheBookmarkedDirectoryOnce) {
    // The opened directory is reported in resolved form, so the expected path has to be resolved
    // as well.
    const auto kernels = std::filesystem::canonical(temporary.path());
    Settings settings;
    settings.remember(kernels);
    AppSpice::refreshSpiceDirectoryAccess(settings);
    EXPECT_EQ(AppSpice::spiceDirectory(), kernels);
    EXPECT_EQ(settings.bookmarkWrites, 0);

    // The setting names the open directory: the bookmark is not even looked at.
    settings.bookmark = std::vector<uint8_t>{'/', 'n', 'o'};
    TestLog::LogCapture log("AppSpice");
    AppSpice::refreshSpiceDirectoryAccess(settings);
    EXPECT_EQ(AppSpice::spiceDirectory(), kernels);
    EXPECT_TRUE(log.lines().empty());

    // The setting still names the open directory, but losing the bookmark closes it all the same.
    settings.bookmark.reset();
    AppSpice::refreshSpiceDirectoryAccess(settings);
    EXPECT_FALSE(AppSpice::spiceDirectory());
}

TEST_F(AppSpiceDirectory, RenewsAStaleBookmarkAndDropsADeletedDirectory) {
    const auto kernels = std::filesystem::canonical(temporary.path());
    // The directory must exist, or "sub/.." in the path below could not be resolved on disk.
    std::filesystem::create_directory(kernels / "sub");
    Settings settings;
    // This spelling leads to kernels but differs from its resolved text, so the refresh opens the
    // directory and stores the bookmark anew.
    settings.remember(kernels / "sub" / ".." / "." / "");
    AppSpice::refreshSpiceDirectoryAccess(settings);
    EXPECT_EQ(AppSpice::spiceDirectory(), kernels);
    ASSERT_TRUE(settings.bookmark);
    EXPECT_EQ(std::string(settings.bookmark->begin(), settings.bookmark->end()), kernels.string());

    Settings gone;
    gone.remember(kernels / "deleted");
    // Naming a directory other than the open one forces a look at the bookmark. Its target was
    // never created, so the old directory is closed and one failure logged.
    gone.directory = kernels / "elsewhere";
    TestLog::LogCapture log("AppSpice");
    AppSpice::refreshSpiceDirectoryAccess(gone);
    EXPECT_FALSE(AppSpice::spiceDirectory());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Failed to resolve spice bookmark: ")) << log.lines()[0];
}

TEST(AppSpice, RunsSpiceWorkOnOneSerialQueue) {
    auto& queue = AppSpice::queue();
    EXPECT_EQ(queue.label(), "SpiceQueue");
    EXPECT_EQ(&queue, &AppSpice::queue());
    std::vector<int> order;
    for (int n = 0; n < 5; ++n)
        queue.async([&order, n] { order.push_back(n); });
    // sync waits behind the five queued blocks, so order is complete afterwards and no block still
    // refers to it. The blocks append without a lock, which works only because the queue runs them
    // one at a time.
    EXPECT_TRUE(queue.sync([] { return AppSpice::queue().isCurrent(); }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

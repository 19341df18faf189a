/*
 * Keeps one process-wide kernel directory behind a mutex and brings it in line with the saved
 * bookmark on request. A refresh ends early if the open directory still matches the setting;
 * otherwise it checks, canonicalises and tests the bookmark's path before opening it. A failure on
 * the way is logged and leaves no directory open.
 */
#include "app/spice/AppSpice.hpp"

#include <mutex>
#include <string>
#include <system_error>

#include <unistd.h>

#include "Support/core/errors/Logging.hpp"

namespace Corvale {

namespace {

// Guards openDirectory and is held for a single read or write, not during file system calls.
std::mutex directoryMutex;
std::optional<std::filesystem::path> openDirectory;

void setDirectory(std::optional<std::filesystem::path> directory) {
    std::lock_guard lock(directoryMutex);
    openDirectory = std::move(directory);
}

// Works on the text alone, without resolving links: "/data/./kernels/" becomes "/data/kernels",
// while "/" stays as it is.
std::filesystem::path standardized(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    if (normal.has_filename() || normal == normal.root_path()) return normal;
    return normal.parent_path(); // no trailing separator
}

std::shared_ptr<spdlog::logger> log() { return Support::namedLogger<"AppSpice">(); }

} // namespace

Support::SerialQueue& AppSpice::queue() {
    static Support::SerialQueue spiceQueue("SpiceQueue");
    return spiceQueue;
}

std::optional<std::filesystem::path> AppSpice::spiceDirectory() {
    std::lock_guard lock(directoryMutex);
    return openDirectory;
}

void AppSpice::refreshSpiceDirectoryAccess(SpiceDirectorySettings& settings) {
    const auto bookmark = settings.spiceDirectoryBookmark();
    const auto current = spiceDirectory();
    if (!bookmark) {
        setDirectory(std::nullopt);
        return;
    }
    if (current) {
        const auto setting = settings.spiceDirectory();
        // Compared in normal form, so a trailing separator alone does not force the bookmark to be
        // resolved again.
        if (setting && standardized(*setting) == standardized(*current)) return;
        setDirectory(std::nullopt);
    }

    // Resolve: the bookmark's directory must exist.
    const std::string text(bookmark->begin(), bookmark->end());
    const std::filesystem::path path(text);
    std::error_code error;
    // The empty text is tested first, so the log can tell it from a missing directory.
    const bool isDirectory = !text.empty() && std::filesystem::is_directory(path, error);
    if (!isDirectory) {
        const auto reason =
            error ? error.message() : (text.empty() ? std::string("empty bookmark") : "no directory at " + text);
        log()->error("Failed to resolve spice bookmark: {}", reason);
        setDirectory(std::nullopt);
        return;
    }
    auto resolved = std::filesystem::canonical(path, error);
    if (error) {
        log()->error("Failed to resolve spice bookmark: {}", error.message());
        setDirectory(std::nullopt);
        return;
    }
    // A stale bookmark (not naming the directory in its normal form) is saved anew.
    if (resolved.string() != text) {
        const auto renewed = resolved.string();
        try {
            // A failed save is only logged; the resolved directory is still opened.
            settings.setSpiceDirectoryBookmark(std::vector<uint8_t>(renewed.begin(), renewed.end()));
        } catch (const std::exception& failure) {
            log()->error("Failed to refresh stale spice bookmark: {}", failure.what());
        }
    }
    // A directory needs read permission to be listed and execute permission to reach the files in
    // it.
    if (::access(resolved.c_str(), R_OK | X_OK) != 0) {
        log()->error("Failed to start scoped access to spice directory");
        setDirectory(std::nullopt);
        return;
    }
    setDirectory(std::move(resolved));
}

} // namespace Corvale

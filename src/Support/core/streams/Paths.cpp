/*
 * Works out the application's directories afresh on each call, from environment variables first
 * and fixed fallbacks after them. The paths are only composed, so a returned directory need not
 * exist.
 */
#include "Support/core/streams/Paths.hpp"

#include <cstdlib>
#include <system_error>

namespace Support::Paths {

namespace fs = std::filesystem;

namespace {
const char* environment(const char* name) {
    // A variable set to an empty text counts as unset, so the next fallback is tried.
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}
} // namespace

fs::path applicationSupportDirectory() {
    if (const char* home = environment("CORVALE_HOME")) return fs::path(home);
    if (const char* data = environment("XDG_DATA_HOME")) return fs::path(data) / "Corvale";
    if (const char* home = environment("HOME")) return fs::path(home) / ".local/share/Corvale";
    return fs::temp_directory_path() / "Corvale";
}

fs::path executableDirectory() {
    std::error_code error;
    auto exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : exe.parent_path();
}

fs::path resourcesDirectory() {
    if (const char* explicitPath = environment("CORVALE_RESOURCES")) return fs::path(explicitPath);
    const auto here = executableDirectory();
    std::error_code error;
    if (fs::is_directory(here / "resources", error)) return here / "resources";
    // For a binary in /opt/x/bin the parent is /opt/x, which gives /opt/x/share/corvale/resources.
    return here.parent_path() / "share/corvale/resources";
}

} // namespace Support::Paths

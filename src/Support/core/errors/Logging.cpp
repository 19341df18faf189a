/*
 * Looks loggers up in spdlog's global registry, setting the level only at creation.
 */
#include "Support/core/errors/Logging.hpp"

#include <cstdlib>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace Support {

namespace {
spdlog::level::level_enum levelFromEnvironment() {
    const char* value = std::getenv("CORVALE_LOG_LEVEL");
    if (!value || !*value) return spdlog::level::info;
    // An unknown level name gives off, which silences the logger.
    return spdlog::level::from_str(value);
}
} // namespace

std::shared_ptr<spdlog::logger> logger(const std::string& module) {
    static std::mutex mutex;
    // Held across lookup and creation, since spdlog throws when a name is registered twice.
    std::scoped_lock lock(mutex);
    if (auto existing = spdlog::get(module)) return existing;
    auto created = spdlog::stderr_color_mt(module);
    created->set_level(levelFromEnvironment());
    return created;
}

} // namespace Support

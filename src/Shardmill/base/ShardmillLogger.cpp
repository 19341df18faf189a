#include "Shardmill/base/ShardmillLogger.hpp"

#include <fmt/format.h>

#include "Support/core/errors/Logging.hpp"

namespace Shardmill {

const std::shared_ptr<spdlog::logger>& ShardmillLogger::logger() {
    // Never destroyed: a worker thread that logs its last line while the
    // process exits must still find it.
    static const auto* shared = new std::shared_ptr<spdlog::logger>(Support::logger(std::string(label)));
    return *shared;
}

std::string ShardmillLogger::prefix(std::string_view typeName, std::string_view signature, int line) {
    return fmt::format("{}.{}:{}", typeName, signature, line);
}

} // namespace Shardmill

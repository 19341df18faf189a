/*
 * Creates one shared logger on first use and formats source prefixes such as "Packet.encode:12"
 * from type name, signature and line.
 */
#include "Shardmill/ShardmillLogger.hpp"

#include <fmt/format.h>

#include "Support/Logging.hpp"

namespace Shardmill {

const std::shared_ptr<spdlog::logger>& ShardmillLogger::logger() {
    static const std::shared_ptr<spdlog::logger> shared = Support::logger(std::string(label));
    return shared;
}

std::string ShardmillLogger::prefix(std::string_view typeName, std::string_view signature, int line) {
    return fmt::format("{}.{}:{}", typeName, signature, line);
}

} // namespace Shardmill

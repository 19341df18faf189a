#pragma once
// One spdlog logger per module, named after it ("Shardmill", "PacketDecoder").
// The level comes from CORVALE_LOG_LEVEL (trace, debug, info, warn, error,
// critical, off; default info). Messages go to stderr.

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace Support {

// The logger of the named module, created on first use (thread-safe).
std::shared_ptr<spdlog::logger> logger(const std::string& module);

} // namespace Support

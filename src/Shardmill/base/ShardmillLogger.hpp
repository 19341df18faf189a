#pragma once
// The telemetry packet library's one logger. Every file of the library that
// logs (the stream extractor, the packet-start search, the typed-packet
// construction, the packet families and the event assembly) writes through
// it, and the library's binary readers carry it.

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

namespace Shardmill {

struct ShardmillLogger {
    // The label under which the library logs.
    static constexpr std::string_view label = "Shardmill";

    // The shared logger, made once on first use from any thread.
    static const std::shared_ptr<spdlog::logger>& logger();

    // The prefix of the library's messages: type name, ".", the function's
    // signature, ":" and the source line; the message text follows directly.
    static std::string prefix(std::string_view typeName, std::string_view signature, int line);
};

} // namespace Shardmill

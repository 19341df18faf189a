#pragma once
// One spdlog logger per module, named after it ("Shardmill", "PacketDecoder").
// The level comes from CORVALE_LOG_LEVEL (trace, debug, info, warn, error,
// critical, off; default info). Messages go to stderr.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace Support {

// The logger of the named module, created on first use (thread-safe).
std::shared_ptr<spdlog::logger> logger(const std::string& module);

// A logger's name written in the program text, as a template argument.
template <size_t N>
struct LoggerName {
    constexpr LoggerName(const char (&text)[N]) { std::copy_n(text, N, name); }
    char name[N];
};

// The logger of `Name`, looked up once per program (thread-safe). A file that
// logs under a name of its own keeps it as
//
//   constexpr auto log = Support::namedLogger<"HaldenQueryViewModel">;
//   log()->info("...");
template <LoggerName Name>
const std::shared_ptr<spdlog::logger>& namedLogger() {
    static const auto found = logger(Name.name);
    return found;
}

} // namespace Support

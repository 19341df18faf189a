/*
 * Adds a ring-buffer sink to a shared spdlog logger for as long as an object lives, so a test's
 * scope decides what is captured. Construction saves the logger's level before opening it to
 * trace. Destruction puts that level back and removes the same sink, so later users of the logger
 * don't write into it.
 */
#pragma once
// Collects what one module logger (Support::logger) writes while it is alive,
// at every level whatever CORVALE_LOG_LEVEL says.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "Support/core/errors/Logging.hpp"

namespace SpiceTestSupport {

class LogCapture {
  public:
    // The buffer holds the latest 64 messages; a 65th pushes out the oldest.
    explicit LogCapture(const std::string& loggerName)
        : logger_(Support::logger(loggerName)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        // The pattern keeps the message text alone, so contains() only has to strip the line
        // ending.
        sink_->set_pattern("%v");
        logger_->sinks().push_back(sink_);
        level_ = logger_->level();
        logger_->set_level(spdlog::level::trace);
    }
    ~LogCapture() {
        logger_->set_level(level_);
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages() const { return sink_->last_formatted(); }
    bool contains(const std::string& message) const {
        for (auto line : messages()) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line == message) return true;
        }
        return false;
    }

  private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum level_ = spdlog::level::info;
};

} // namespace SpiceTestSupport

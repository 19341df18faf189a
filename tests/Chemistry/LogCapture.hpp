#pragma once
// Collects the lines the chemistry logger (or the named one) writes while it
// lives (errors and above unless asked for more), for tests of the readers'
// messages.

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "Support/core/errors/Logging.hpp"

class LogCapture {
public:
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::err, const std::string& name = "Chemistry")
        : logger_(Support::logger(name)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)),
          previous_(logger_->level()) {
        sink_->set_pattern("%v");
        sink_->set_level(level);
        logger_->sinks().push_back(sink_);
        if (level < previous_) logger_->set_level(level);
    }
    ~LogCapture() {
        logger_->sinks().pop_back();
        logger_->set_level(previous_);
    }
    std::vector<std::string> lines() const {
        auto lines = sink_->last_formatted();
        for (auto& line : lines)
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return lines;
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum previous_;
};

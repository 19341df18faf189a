/*
 * Attaches an in-memory sink to a named spdlog logger for as long as the object lives, then
 * removes it and puts the logger's level back, so a test can compare the text it captured.
 */
#pragma once
// Records what one module logger ("NumericalMethods.Wavelab") writes while the
// capture lives, as "level|message" lines, from `level` up (info unless given).

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "Support/core/errors/Logging.hpp"

namespace NumericalMethodsTests {

class LogCapture {
public:
    explicit LogCapture(const std::string& name, spdlog::level::level_enum level = spdlog::level::info)
        : logger_(Support::logger(name)), sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_)) {
        sink_->set_pattern("%l|%v");
        // Saved before set_level overwrites it, so the destructor can restore it.
        level_ = logger_->level();
        logger_->set_level(level);
        logger_->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        logger_->set_level(level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return text_.str(); }

private:
    // Declared before sink_, which keeps a reference to it, so the stream is built first and
    // destroyed last.
    std::ostringstream text_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
    spdlog::level::level_enum level_;
};

} // namespace NumericalMethodsTests

/*
 * Attaches one shared sink to the named loggers and stores each message that reaches it, so
 * messages from several loggers end up in a single list in order of arrival. The constructor saves
 * each logger's level before changing it, and the destructor takes the sink out and puts the level
 * back. lines, text and contains read the list under the sink's own lock, also while other threads
 * log.
 */
#pragma once
// Collects what the named module loggers (Support::logger) write while the
// capture lives, from `level` up, whatever CORVALE_LOG_LEVEL says: the
// messages as lines, or "level|message" text. Restores each logger's level.

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "Support/core/errors/Logging.hpp"

namespace TestLog {

class LogCapture {
public:
    // The braces select the list constructor below; a plain string would call this one again.
    explicit LogCapture(const std::string& logger, spdlog::level::level_enum level = spdlog::level::trace)
        : LogCapture({logger}, level) {}

    LogCapture(std::initializer_list<std::string> loggers, spdlog::level::level_enum level = spdlog::level::trace)
        : sink_(std::make_shared<Sink>()) {
        sink_->set_level(level);
        // Name a logger once only: a second entry would save the level already changed here. The
        // logger's other sinks stay and still get its messages.
        for (const auto& name : loggers) {
            auto logger = Support::logger(name);
            attached_.emplace_back(logger, logger->level());
            logger->sinks().push_back(sink_);
            logger->set_level(level);
        }
    }

    ~LogCapture() {
        for (auto& [logger, level] : attached_) {
            auto& sinks = logger->sinks();
            std::erase(sinks, sink_);
            logger->set_level(level);
        }
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages, oldest first, without their line ends.
    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->entriesMutex);
        std::vector<std::string> lines;
        for (const auto& entry : sink_->entries) lines.push_back(entry.second);
        return lines;
    }

    // One "level|message" line per message ("warning|…", "error|…").
    std::string text() const {
        std::lock_guard lock(sink_->entriesMutex);
        std::string text;
        for (const auto& [level, message] : sink_->entries) {
            const auto name = spdlog::level::to_string_view(level);
            text.append(name.data(), name.size()).append("|").append(message).append("\n");
        }
        return text;
    }

    // Matches a whole message, not a part: "disk" does not find "disk full".
    bool contains(std::string_view message) const {
        for (const auto& line : lines())
            if (line == message) return true;
        return false;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        // base_sink's own mutex is out of reach for LogCapture, so the entries have a lock that
        // readers can take.
        mutable std::mutex entriesMutex;
        std::vector<std::pair<spdlog::level::level_enum, std::string>> entries;

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            std::lock_guard lock(entriesMutex);
            // The payload is only a view that ends with the log call, hence the copy. It is the
            // bare message, without pattern or line end.
            entries.emplace_back(message.level, std::string(message.payload.begin(), message.payload.end()));
        }
        void flush_() override {}
    };

    std::shared_ptr<Sink> sink_;
    std::vector<std::pair<std::shared_ptr<spdlog::logger>, spdlog::level::level_enum>> attached_;
};

} // namespace TestLog

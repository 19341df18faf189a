#pragma once
// The event-record module's logger, "Events", looked up once: the auxiliary
// fits log from the tasks of several channels at once.

#include <memory>

#include "Support/core/errors/Logging.hpp"

namespace Events {

inline const std::shared_ptr<spdlog::logger>& moduleLog() {
    static const std::shared_ptr<spdlog::logger> logger = Support::logger("Events");
    return logger;
}

} // namespace Events

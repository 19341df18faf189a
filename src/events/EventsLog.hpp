#pragma once
// The event-record module's logger, "Events", looked up once: the auxiliary
// fits log from the tasks of several channels at once.

#include <memory>

#include "Support/core/errors/Logging.hpp"

namespace Events {

inline constexpr auto moduleLog = Support::namedLogger<"Events">;

} // namespace Events

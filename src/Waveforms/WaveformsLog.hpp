#pragma once
// The waveform module's logger, looked up once: the fits and sample lookups
// log from many threads at once and must not meet in the logger registry.

#include <memory>

#include "Support/core/errors/Logging.hpp"

namespace Waveforms {

inline constexpr auto moduleLog = Support::namedLogger<"Waveforms">;

} // namespace Waveforms

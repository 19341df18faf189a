#pragma once
// The time-of-flight module's one logger, labelled "com.tarvik.DovArerevidInfo".

#include "Support/core/errors/Logging.hpp"

namespace DovArerevid::DovArerevidLogger {

inline constexpr auto logger = Support::namedLogger<"com.tarvik.DovArerevidInfo">;

} // namespace DovArerevid::DovArerevidLogger

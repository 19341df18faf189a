#pragma once
// The time-of-flight module's one logger, labelled "com.tarvik.DovArerevidInfo".

#include "Support/core/errors/Logging.hpp"

namespace DovArerevid::DovArerevidLogger {

inline std::shared_ptr<spdlog::logger> logger() {
    static const auto shared = Support::logger("com.tarvik.DovArerevidInfo");
    return shared;
}

} // namespace DovArerevid::DovArerevidLogger

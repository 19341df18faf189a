#pragma once
// The instrument view model's logger ("Instruments.InstrumentViewModel").

#include <memory>

#include "Support/core/errors/Logging.hpp"

namespace InstrumentsUI {

inline const std::shared_ptr<spdlog::logger>& log() {
    static const auto logger = Support::logger("Instruments.InstrumentViewModel");
    return logger;
}

} // namespace InstrumentsUI

#pragma once
// The instrument view model's logger ("Instruments.InstrumentViewModel").

#include <memory>

#include "Support/core/errors/Logging.hpp"

namespace InstrumentsUI {

inline constexpr auto log = Support::namedLogger<"Instruments.InstrumentViewModel">;

} // namespace InstrumentsUI

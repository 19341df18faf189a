#pragma once
// The alert that the instrument editor's models present: a fresh identifier
// for every alert, a title and an optional message.

#include <optional>
#include <string>

#include "Support/core/values/UUID.hpp"

namespace InstrumentsUI {

struct InstrumentAlert {
    Support::UUID id;
    std::string title;
    std::optional<std::string> message;

    friend bool operator==(const InstrumentAlert&, const InstrumentAlert&) = default;
};

} // namespace InstrumentsUI

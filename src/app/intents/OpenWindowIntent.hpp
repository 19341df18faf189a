#pragma once
// "Open Window": the application opens one of its single windows. It names
// no project; the application takes it, not a document window.

#include <optional>

#include "app/intents/WindowType.hpp"

namespace Corvale {

struct OpenWindowIntent {
    static constexpr std::string_view title = "Open Window";

    std::optional<WindowType> type;

    static OpenWindowIntent make(WindowType type) { return {type}; }
};

} // namespace Corvale

#pragma once
// How one time-of-flight ADC of a Ruma instrument triggers, from the event
// header's 2-bit mode fields; the text is the case's description.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class RumaTriggerMode {
    disabled,
    threshold,
    singlePulse,
    doublePulse,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaTriggerMode> {
    using T = Shardmill::RumaTriggerMode;
    static constexpr std::array<EnumEntry<T, int64_t>, 4> entries{{
        {T::disabled, 0, "Disabled"},
        {T::threshold, 1, "Threshold"},
        {T::singlePulse, 2, "Single Pulse"},
        {T::doublePulse, 3, "Double Pulse"},
    }};
};

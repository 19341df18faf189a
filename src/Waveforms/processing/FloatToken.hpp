#pragma once
// Reading one number typed into a list of values (the ADC noise levels of an
// instrument definition): a whole token in the C locale's decimal or exponent
// form ("1.5", "-2e-3", "+4"), independent of the process locale.

#include <optional>
#include <string_view>

namespace Waveforms {

// The single-precision value of the token; none when the token is empty, is
// not entirely a number (leading or trailing blanks included), or lies beyond
// the range of a float.
std::optional<float> parseFloatToken(std::string_view token);

} // namespace Waveforms

/*
 * Scales a number and appends the suffix; type-erased values are first converted to double.
 */
#include "Waveforms/models/ParameterFormatter.hpp"

#include <any>
#include <cstdint>

#include "Support/formatting/NumberFormatter.hpp"

namespace Waveforms {

std::string ParameterFormatter::string(double value) const {
    Support::NumberFormatter formatter;
    formatter.setMaximumFractionDigits(maximumFractionDigits_);
    // The suffix is written even when the formatter returns no text.
    return formatter.string(value * multiplier_).value_or("") + suffix_;
}

std::string ParameterFormatter::string(const std::any& value) const {
    // any_cast matches the exact type only, so an unsigned or short value gives empty text.
    if (const auto* d = std::any_cast<double>(&value)) return string(*d);
    if (const auto* f = std::any_cast<float>(&value)) return string(double(*f));
    if (const auto* i = std::any_cast<int64_t>(&value)) return string(double(*i));
    if (const auto* i = std::any_cast<int>(&value)) return string(double(*i));
    return {};
}

} // namespace Waveforms

/*
 * Keeps two number formatters, one with the chosen decimals and one for whole numbers, and joins a
 * value and its uncertainty into one text with either.
 */
#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"

#include <algorithm>

namespace CustomUnits {

namespace {
Support::NumberFormatter fixedDecimals(int64_t digits) {
    // Clamped before the cast, so a negative count becomes 0 and a huge one cannot overflow int.
    const int decimals = static_cast<int>(std::clamp<int64_t>(digits, 0, 999));
    Support::NumberFormatter formatter;
    formatter.setUsesSignificantDigits(false);
    formatter.setMinimumIntegerDigits(1);
    formatter.setMaximumFractionDigits(decimals);
    formatter.setMinimumFractionDigits(decimals);
    return formatter;
}
} // namespace

MeasurementRangeFormatter::MeasurementRangeFormatter(int64_t fractionDigits)
    : fractionDigits_(fractionDigits), formatter_(fixedDecimals(fractionDigits)),
      wholeNumberFormatter_(fixedDecimals(0)) {}

// The decimals live inside the formatter, so it is rebuilt with the field; the whole-number one
// stays as it is.
void MeasurementRangeFormatter::setFractionDigits(int64_t digits) {
    fractionDigits_ = digits;
    formatter_ = fixedDecimals(digits);
}

std::optional<std::string> MeasurementRangeFormatter::write(double value, double uncertainty,
                                                            const std::string& symbol,
                                                            bool wholeNumbers) const {
    const auto& numbers = wholeNumbers ? wholeNumberFormatter_ : formatter_;
    auto valueText = numbers.string(value);
    // If either number has no text, the whole result is empty rather than half written.
    if (!valueText) return std::nullopt;
    auto uncertaintyText = numbers.string(uncertainty);
    if (!uncertaintyText) return std::nullopt;
    // The symbol stands for both numbers, so callers must pass them in the same unit.
    return "(" + *valueText + "±" + *uncertaintyText + ")" + symbol;
}

} // namespace CustomUnits

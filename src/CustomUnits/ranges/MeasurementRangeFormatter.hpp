#pragma once
// Writes a value with its uncertainty as one text, "(2.5±0.3)pC": both numbers
// with the same fixed number of decimals and in one unit, the symbol after the
// parenthesis, no spaces ("±" U+00B1). The list handed over holds the value at
// index 0 and its uncertainty at index 1; further elements are not written.
// The per-quantity subclasses choose the unit from the value's magnitude.
//
// Some of their bands write whole numbers; that applies to the one value
// written: the formatter's own number of decimals stays as it was made, so a
// later value in another band gets its decimals back. The number formatter
// uses the default locale en_US_POSIX.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "Support/formatting/NumberFormatter.hpp"

namespace CustomUnits {

class MeasurementRangeFormatter {
public:
    explicit MeasurementRangeFormatter(int64_t fractionDigits);
    virtual ~MeasurementRangeFormatter() = default;

    int64_t fractionDigits() const { return fractionDigits_; }
    // Sets both fraction-digit limits of the number formatter.
    void setFractionDigits(int64_t digits);
    const Support::NumberFormatter& formatter() const { return formatter_; }

    // The value and uncertainty, already in one unit, written unconverted;
    // nothing when the list has fewer than two elements or a number cannot be
    // written.
    template <typename Kind>
    std::optional<std::string> string(const std::vector<Measurement<Kind>>& measurements) const {
        if (measurements.size() < 2) return std::nullopt;
        return write(measurements[0].value, measurements[1].value, measurements[0].unit->symbol(), false);
    }

protected:
    // The list converted to the unit, written with the formatter's decimals or,
    // for whole numbers, with none.
    template <typename Kind>
    std::optional<std::string> string(const std::vector<Measurement<Kind>>& measurements,
                                      const std::shared_ptr<const Kind>& unit, bool wholeNumbers) const {
        if (measurements.size() < 2) return std::nullopt;
        return write(measurements[0].converted(unit).value, measurements[1].converted(unit).value,
                     unit->symbol(), wholeNumbers);
    }

private:
    std::optional<std::string> write(double value, double uncertainty, const std::string& symbol,
                                     bool wholeNumbers) const;

    int64_t fractionDigits_;
    Support::NumberFormatter formatter_;
    Support::NumberFormatter wholeNumberFormatter_;
};

} // namespace CustomUnits

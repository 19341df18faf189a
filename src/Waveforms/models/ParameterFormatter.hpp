#pragma once
// The number formatters that fit-parameter tables show their values with: the
// value is multiplied first, then written with at most a few fraction digits
// and a unit suffix ("# µs" with 1e6, "#0.##π" with 1/2π, "# fC" with 1e15).

#include <memory>
#include <optional>
#include <string>

#include "Support/formatting/Formatter.hpp"

namespace Waveforms {

class ParameterFormatter : public Support::Formatter {
public:
    ParameterFormatter() = default;
    ParameterFormatter(double multiplier, int maximumFractionDigits, std::string suffix)
        : multiplier_(multiplier), maximumFractionDigits_(maximumFractionDigits), suffix_(std::move(suffix)) {}

    // Default settings: the number as it is.
    static std::shared_ptr<ParameterFormatter> plain() { return std::make_shared<ParameterFormatter>(); }
    static std::shared_ptr<ParameterFormatter> microseconds() {
        return std::make_shared<ParameterFormatter>(1e6, 0, " µs");
    }
    static std::shared_ptr<ParameterFormatter> microsecondsOneDecimal() {
        return std::make_shared<ParameterFormatter>(1e6, 1, " µs");
    }
    static std::shared_ptr<ParameterFormatter> millivolts() {
        return std::make_shared<ParameterFormatter>(1000, 0, " mV");
    }
    static std::shared_ptr<ParameterFormatter> femtocoulombs() {
        return std::make_shared<ParameterFormatter>(1e15, 0, " fC");
    }

    double multiplier() const { return multiplier_; }
    const std::string& suffix() const { return suffix_; }
    std::optional<int> maximumFractionDigits() const { return maximumFractionDigits_; }

    // The text of a number (double, float or integer); empty for other values.
    std::string string(const std::any& value) const override;
    std::string string(double value) const;

private:
    double multiplier_ = 1;
    std::optional<int> maximumFractionDigits_;
    std::string suffix_;
};

} // namespace Waveforms

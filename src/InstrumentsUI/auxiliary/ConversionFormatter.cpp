/*
 * Divides the stored factor by the scale of its raw data source before formatting and multiplies
 * by the same scale after parsing, so 2.5e12 is shown as "2.5 V/pC" and read back as 2.5e12.
 */
#include "InstrumentsUI/auxiliary/ConversionFormatter.hpp"

namespace InstrumentsUI {

using Waveforms::RawDataSource;

ConversionFormatter::ConversionFormatter() : rawDataSource_(RawDataSource::waveform) {}

ConversionFormatter::ConversionFormatter(RawDataSource rawDataSource) : rawDataSource_(rawDataSource) {
    formatter_.setUsesSignificantDigits(true);
    formatter_.setMinimumSignificantDigits(1);
    formatter_.setMaximumSignificantDigits(3);
    formatter_.setSuffix(rawDataSource == RawDataSource::waveform ? " V/pC" : " DN/fC");
}

float ConversionFormatter::scale() const { return rawDataSource_ == RawDataSource::waveform ? 1e12f : 1e15f; }

std::optional<std::string> ConversionFormatter::string(float factor) const { return formatter_.string(factor / scale()); }

std::optional<float> ConversionFormatter::number(std::string_view text) const {
    const auto value = formatter_.number(text);
    if (!value) return std::nullopt;
    // Narrowed to float before the multiplication, so the product is formed in single precision,
    // like the division in string().
    return static_cast<float>(*value) * scale();
}

} // namespace InstrumentsUI

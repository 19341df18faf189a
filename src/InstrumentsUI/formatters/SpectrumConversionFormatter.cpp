/*
 * Converts between the stored factor and its text by scaling around a number formatter set up once
 * in the constructor.
 */
#include "InstrumentsUI/formatters/SpectrumConversionFormatter.hpp"

namespace InstrumentsUI {

namespace {
constexpr float perMicroampere = 1e6f;
}

SpectrumConversionFormatter::SpectrumConversionFormatter() : rawDataSource_(Waveforms::RawDataSource::waveform) {}

SpectrumConversionFormatter::SpectrumConversionFormatter(Waveforms::RawDataSource rawDataSource)
    : rawDataSource_(rawDataSource) {
    formatter_.setUsesSignificantDigits(true);
    formatter_.setMinimumSignificantDigits(1);
    formatter_.setMaximumSignificantDigits(3);
    formatter_.setSuffix(rawDataSource == Waveforms::RawDataSource::waveform ? " V/µA" : " DN/µA");
}

std::optional<std::string> SpectrumConversionFormatter::string(double factor) const {
    // Rounding to three digits loses the rest: 1234567 is shown as 1.23, and number() reads that
    // back as about 1.23e6.
    return formatter_.string(static_cast<float>(factor) / perMicroampere);
}

std::optional<float> SpectrumConversionFormatter::number(std::string_view text) const {
    const auto value = formatter_.number(text);
    // Unreadable text ends here, so it stays distinct from a factor of 0.
    if (!value) return std::nullopt;
    return static_cast<float>(*value) * perMicroampere;
}

} // namespace InstrumentsUI

#pragma once
// Shows and reads the conversion factor of an instrument's time-of-flight
// spectrum channel. The factor is stored per ampere and shown per
// microampere, with 1 to 3 significant digits and the unit "V/µA" when the
// raw spectrum is in volts or "DN/µA" when it is in digital numbers. Both
// directions run in single precision. A text is read with or without its
// unit.
//
//   SpectrumConversionFormatter(RawDataSource::waveform).string(2.5e6)   // "2.5 V/µA"
//   SpectrumConversionFormatter(RawDataSource::dnSignal).number("2.5")   // 2.5e6

#include <optional>
#include <string>
#include <string_view>

#include "Support/formatting/NumberFormatter.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"

namespace InstrumentsUI {

class SpectrumConversionFormatter {
  public:
    // Volts, and the number formatter's own defaults: no unit, no digit rule.
    SpectrumConversionFormatter();
    explicit SpectrumConversionFormatter(Waveforms::RawDataSource rawDataSource);

    Waveforms::RawDataSource rawDataSource() const { return rawDataSource_; }
    const Support::NumberFormatter& numberFormatter() const { return formatter_; }

    // The text of factor / 1e6; none when the number formatter gives none.
    std::optional<std::string> string(double factor) const;
    // The factor of a text (its number × 1e6); none when the text is no number.
    std::optional<float> number(std::string_view text) const;

  private:
    Waveforms::RawDataSource rawDataSource_;
    Support::NumberFormatter formatter_;
};

} // namespace InstrumentsUI

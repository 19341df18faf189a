#pragma once
// Shows and reads the conversion factor of an auxiliary waveform whose raw
// amplitudes are converted by a factor. The factor is stored per coulomb and
// shown per picocoulomb ("V/pC") when the raw data are stored amplitudes, or
// per femtocoulomb ("DN/fC") when they are digital numbers, with 1 to 3
// significant digits. Both directions run in single precision.
//
//   ConversionFormatter(RawDataSource::waveform).number("2.5")   // 2.5e12f
//   ConversionFormatter(RawDataSource::dnSignal).string(2.5e15)  // "2.5 DN/fC"

#include <optional>
#include <string>
#include <string_view>

#include "Support/formatting/NumberFormatter.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"

namespace InstrumentsUI {

class ConversionFormatter {
  public:
    // Stored amplitudes, and the number formatter's own defaults.
    ConversionFormatter();
    explicit ConversionFormatter(Waveforms::RawDataSource rawDataSource);

    Waveforms::RawDataSource rawDataSource() const { return rawDataSource_; }
    // 1e12 for stored amplitudes, 1e15 for digital numbers, in single precision.
    float scale() const;

    std::optional<std::string> string(float factor) const;
    // Nothing for text that is no number.
    std::optional<float> number(std::string_view text) const;

  private:
    Waveforms::RawDataSource rawDataSource_;
    Support::NumberFormatter formatter_;
};

} // namespace InstrumentsUI

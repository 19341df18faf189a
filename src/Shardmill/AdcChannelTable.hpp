#pragma once
// The one calibration table of the 12-bit housekeeping ADC channels that the
// Ruma and the Tavo instrument share (`RumaAdcChannel`, `TavoAdcChannel`):
// mnemonic, display name, value type, formatter and calibration per channel.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Shardmill::AdcChannelTable {

// How a raw count x becomes an engineering value.
enum class Calibration { linear, polynomialA, polynomialB, polynomialC, identity, zero };

struct Row {
    int64_t rawValue;
    std::string_view mnemonic;
    std::string_view displayName;
    // Raw values of the value type and the formatter of instrument values
    // (voltage 0, current 1, temperature 2, none 1000; none 0, highVoltage 1,
    // lowVoltage 2, microAmpere 10, ampere 11, celsius 20).
    int64_t valueType;
    int64_t formatter;
    Calibration calibration;
    double multiplier; // linear: x × multiplier + offset
    double offset;
};

inline constexpr int64_t voltage = 0, current = 1, temperature = 2, noType = 1000;
inline constexpr int64_t noFormat = 0, highVoltage = 1, lowVoltage = 2, microAmpere = 10, ampere = 11, celsius = 20;

// The 44 channels in declaration order; the last is `none` (raw value 1000).
extern const std::array<Row, 44> rows;

// The row index of a raw value (0 to 42, 1000 for `none`).
std::optional<size_t> indexOf(int64_t rawValue);
// The first of the rows 0 to 38 whose mnemonic equals `mnemonic` exactly.
std::optional<size_t> indexOfMnemonic(std::string_view mnemonic);
// The engineering value of count x on row `index`.
double value(size_t index, int64_t count);

} // namespace Shardmill::AdcChannelTable

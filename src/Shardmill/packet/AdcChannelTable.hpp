/*
 * Holds the channel rows as compile-time data and declares the look-ups over them. A raw value or
 * mnemonic is first turned into a row index, and value then applies that row's calibration to a
 * count. Raw values 0 to 42 are their own index while 1000 sits at index 43, so the order of the
 * rows must not change. value does not check its index, so it needs one obtained from the look-ups
 * or otherwise below 44.
 */
#pragma once
// The one calibration table of the 12-bit housekeeping ADC channels that the
// Ruma and the Tavo instrument share (`RumaAdcChannel`, `TavoAdcChannel`):
// mnemonic, display name, value type, formatter and calibration per channel.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "InstrumentValue/InstrumentValueFormatter.hpp"
#include "InstrumentValue/InstrumentValueType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill::AdcChannelTable {

// How a raw count x becomes an engineering value.
enum class Calibration { linear, polynomialA, polynomialB, polynomialC, identity, zero };

// The table fills these fields by position, so a field added or moved here must be matched in each
// row; multiplier and offset have the same type, and swapping them would still compile.
struct Row {
    // Not usable as an index without indexOf, because the last row breaks the match between the
    // two.
    int64_t rawValue;
    // Not unique: rows 40 to 43 share one text. indexOfMnemonic enters only rows 0 to 38, so it
    // finds neither those nor the spare channel in row 39.
    std::string_view mnemonic;
    std::string_view displayName;
    InstrumentValue::InstrumentValueType valueType;
    InstrumentValue::InstrumentValueFormatter formatter;
    // Selects the formula in value. The polynomial, identity and zero cases read neither
    // multiplier nor offset, so their rows hold 0 for both.
    Calibration calibration;
    // May be negative, so that the result falls as the count rises: FPGATEMP at count 2000 gives
    // 2000 × -0.1113 + 324.23 = 101.63.
    double multiplier; // linear: x × multiplier + offset
    // Added after scaling, so it is in the unit of the result: LVPSN6V0VOLT reads -33 at count 0
    // and about -6.41 at count 3000.
    double offset;
};

namespace detail {
// The factor of the high-voltage rows divided by 20000000, about 7.326e-8 per count; a count of
// 1000 gives about 7.326e-5.
inline constexpr double hvpsCurrent = 1.4652 / 20000000.0;
// Maps counts 0 to 1023 onto 0 to 1. Nothing clamps the count, so a larger one gives a value above
// 1.
inline constexpr double triggerLevel = 1.0 / 1023.0;
using C = Calibration;
using VT = InstrumentValue::InstrumentValueType;
using F = InstrumentValue::InstrumentValueFormatter;
} // namespace detail

using namespace detail;

// The 44 channels in declaration order; the last is `none` (raw value 1000).
inline constexpr std::array<Row, 44> rows{{
    {0, "PROC1V0CURRHI", "+1.0V Proc. Bus Current", VT::current, F::ampere, C::linear, 0.000902925273, 0},
    {1, "PROC1V9CURRHI", "+1.9V Proc. Bus Current", VT::current, F::ampere, C::linear, 0.000902925273, 0},
    {2, "PROCADCTEMP", "Processor Temperature 1 (near HS ADC)", VT::temperature, F::celsius, C::polynomialB, 0, 0},
    {3, "PROCBDTEMP", "Processor Temperature 2 (near J332)", VT::temperature, F::celsius, C::polynomialB, 0, 0},
    {4, "PROC1V0VOLT", "+1.0V Proc. Bus Voltage", VT::voltage, F::lowVoltage, C::linear, 0.000805861, 0},
    {5, "FPGATEMP", "FPGA Temperature", VT::temperature, F::celsius, C::linear, -0.1113, 324.23},
    {6, "PROC1V9VOLT", "+1.9V Proc. Bus Voltage", VT::voltage, F::lowVoltage, C::linear, 0.000805861, 0},
    {7, "PROC3V3VOLT", "+3.3V Proc. Bus Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {8, "HVPSDETVOLT", "Detector Voltage", VT::voltage, F::highVoltage, C::linear, 1.4652, 0},
    {9, "HVPSSENSVOLT", "Sensor Voltage", VT::voltage, F::highVoltage, C::linear, 1.4652, 0},
    {10, "HVPSTARGETVOLT", "Target Voltage", VT::voltage, F::highVoltage, C::linear, 1.4652, 0},
    {11, "HVPSREFLCTVOLT", "Reflectron Voltage", VT::voltage, F::highVoltage, C::linear, 1.4652, 0},
    {12, "HVPSREJCTNVOLT", "Rejection Grid Voltage", VT::voltage, F::highVoltage, C::linear, 1.4652, 0},
    {13, "HVPSDETCURR", "Detector Current", VT::current, F::microAmpere, C::linear, detail::hvpsCurrent, 0},
    {14, "HVPSSENSPCURR", "+Sensor Current", VT::current, F::microAmpere, C::linear, detail::hvpsCurrent, 0},
    {15, "HVPSSENSNCURR", "-Sensor Current", VT::current, F::microAmpere, C::linear, detail::hvpsCurrent, 0},
    {16, "LVPS3V3REFHKVOLT", "+3.3V HK Ref. Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {17, "LVPS3V3REFOPVOLT", "+3.3V OP Ref. Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {18, "LVPSN6V0VOLT", "-6V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.008864469, -33},
    {19, "LVPSP6V0VOLT", "+6V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.002417582, 0},
    {20, "LVPS16V0VOLT", "+16V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.004827106, 0},
    {21, "LVPS3V3VOLT", "+3.3V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {22, "LVPSN5V0VOLT", "-5V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.008864469, -33},
    {23, "LVPSP5V0VOLT", "+5V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {24, "LVPS3V3CURR", "+3.3V Current", VT::current, F::ampere, C::linear, 0.001611722, 0},
    {25, "LVPS16V0CURR", "+16V Current", VT::current, F::ampere, C::linear, 0.000161172, 0},
    {26, "LVPSP6V0CURR", "+6V Current", VT::current, F::ampere, C::linear, 8.05861e-05, 0},
    {27, "LVPSN6V0CURR", "-6V Current", VT::current, F::ampere, C::linear, -8.05861e-05, 0},
    {28, "LVPSP5V0CURR", "+5V Current", VT::current, F::ampere, C::linear, 2.01465e-05, 0},
    {29, "LVPSN5V0CURR", "-5V Current", VT::current, F::ampere, C::linear, -2.01465e-05, 0},
    {30, "LVPSP2V5CURR", "+2.5V Current", VT::current, F::ampere, C::linear, 0.001611722, 0},
    {31, "LVPSN2V5CURR", "-2.5V Current", VT::current, F::ampere, C::linear, 4.0293e-05, 0},
    {32, "CSA0TEMP", "QV CSA Temperature", VT::temperature, F::celsius, C::polynomialA, 0, 0},
    {33, "CSA1TEMP", "QI/QT CSA Temperature", VT::temperature, F::celsius, C::polynomialA, 0, 0},
    {34, "DETTEMP", "Det. Buffer Temperature", VT::temperature, F::celsius, C::polynomialA, 0, 0},
    {35, "LVPSBDTEMP", "LVPS Temperature", VT::temperature, F::celsius, C::polynomialC, 0, 0},
    {36, "HVPSBDTEMP", "HVPS Temperature", VT::temperature, F::celsius, C::polynomialC, 0, 0},
    {37, "LVPSP2V5VOLT", "+2.5V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.001611722, 0},
    {38, "LVPSN2V5VOLT", "-2.5V Voltage", VT::voltage, F::lowVoltage, C::linear, 0.008864469, -33},
    {39, "LVPSSPAREADC", "Unused", VT::none, F::none, C::identity, 0, 0},
    {40, "NOT DEFINED", "MP Low Trigger Level", VT::voltage, F::lowVoltage, C::linear, detail::triggerLevel, 0},
    {41, "NOT DEFINED", "MP High Trigger Level", VT::voltage, F::lowVoltage, C::linear, detail::triggerLevel, 0},
    {42, "NOT DEFINED", "MP Mid Trigger Level", VT::voltage, F::lowVoltage, C::linear, detail::triggerLevel, 0},
    {1000, "NOT DEFINED", "No ADC channel", VT::none, F::none, C::zero, 0, 0},
}};


// The enumeration table of a channel enumeration: raw value and display name.
template <typename E>
constexpr std::array<Support::EnumEntry<E, int64_t>, 44> enumEntries() {
    // The size must stay equal to that of rows, since the loop runs to rows.size() and indexes
    // this array with the same i.
    std::array<Support::EnumEntry<E, int64_t>, 44> entries{};
    // Entry i describes row i, so the last entry sits at position 43 although its raw value is
    // 1000. The cast does not check that E names the value, so the enumerators of E must use the
    // raw values of the table.
    for (size_t i = 0; i < rows.size(); ++i)
        entries[i] = {static_cast<E>(rows[i].rawValue), rows[i].rawValue, rows[i].displayName};
    return entries;
}

// The row index of a raw value (0 to 42, 1000 for `none`).
std::optional<size_t> indexOf(int64_t rawValue);
// The first of the rows 0 to 38 whose mnemonic equals `mnemonic` exactly.
std::optional<size_t> indexOfMnemonic(std::string_view mnemonic);
// The engineering value of count x on row `index`.
double value(size_t index, int64_t count);

} // namespace Shardmill::AdcChannelTable

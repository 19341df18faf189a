/*
 * Turns raw ADC counts into engineering values through one constant table of channels. A caller
 * first gets a row index, from a raw channel value with `indexOf` or from a mnemonic with
 * `indexOfMnemonic`, and then hands it to `value` with the count. The row's calibration picks the
 * formula there: a linear scale with an optional offset, one of three sixth-degree polynomials,
 * the count itself or a constant zero. Nothing here changes after construction, so the calls
 * depend on no order among channels or counts.
 */
#include "Shardmill/AdcChannelTable.hpp"

namespace Shardmill::AdcChannelTable {

namespace {

using C = Calibration;

// The coefficients run from the constant term upwards, so an index is also the power of x it
// belongs to. At count 0 only the first remains: 2628.48 here, 169.3338 for B and 237.826 for C.
constexpr std::array<double, 7> polynomialA{2628.48, -8.510371, 0.009535758, -5.248035e-06,
                                            1.547892e-09, -2.355805e-13, 1.458685e-17};
constexpr std::array<double, 7> polynomialB{169.3338, -0.2771216, 0.0003083051, -1.93784e-07,
                                            6.488196e-11, -1.085139e-14, 7.020949e-19};
constexpr std::array<double, 7> polynomialC{237.826, -0.357745, 0.0004046077, -2.570411e-07,
                                            8.70639e-11, -1.476458e-14, 9.734887e-19};

// c0 + c1·x + c2·x·x + ..., each power built by repeated multiplication from
// the left and the terms summed in order, as the instrument team computes it.
double polynomial(const std::array<double, 7>& c, double x) {
    // With `polynomialB` and x = 1000 the terms are 169.3338, -277.1216, 308.3051, -193.784,
    // 64.88196, -10.85139 and 0.7020949, which sum to about 61.47. Horner's scheme or std::pow
    // could round differently in the last digits.
    double sum = c[0];
    for (size_t i = 1; i < c.size(); ++i) {
        double term = c[i];
        for (size_t k = 0; k < i; ++k) term *= x;
        sum += term;
    }
    return sum;
}

// The high-voltage channels' factor of 1.4652 per count divided by 20,000,000: 1000 counts give
// 7.326e-05.
constexpr double hvpsCurrent = 1.4652 / 20000000.0;
// Scales a count of 1023 to 1.
constexpr double triggerLevel = 1.0 / 1023.0;

} // namespace

// `indexOf` uses raw values 0 to 42 directly as positions, so these rows must stay in raw-value
// order without gaps, and the row for 1000 must stay last. Multiplier and offset are read for
// linear rows only; the zeros in the others are placeholders.
const std::array<Row, 44> rows{{
    {0, "PROC1V0CURRHI", "+1.0V Proc. Bus Current", current, ampere, C::linear, 0.000902925273, 0},
    {1, "PROC1V9CURRHI", "+1.9V Proc. Bus Current", current, ampere, C::linear, 0.000902925273, 0},
    {2, "PROCADCTEMP", "Processor Temperature 1 (near HS ADC)", temperature, celsius, C::polynomialB, 0, 0},
    {3, "PROCBDTEMP", "Processor Temperature 2 (near J332)", temperature, celsius, C::polynomialB, 0, 0},
    {4, "PROC1V0VOLT", "+1.0V Proc. Bus Voltage", voltage, lowVoltage, C::linear, 0.000805861, 0},
    {5, "FPGATEMP", "FPGA Temperature", temperature, celsius, C::linear, -0.1113, 324.23},
    {6, "PROC1V9VOLT", "+1.9V Proc. Bus Voltage", voltage, lowVoltage, C::linear, 0.000805861, 0},
    {7, "PROC3V3VOLT", "+3.3V Proc. Bus Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {8, "HVPSDETVOLT", "Detector Voltage", voltage, highVoltage, C::linear, 1.4652, 0},
    {9, "HVPSSENSVOLT", "Sensor Voltage", voltage, highVoltage, C::linear, 1.4652, 0},
    {10, "HVPSTARGETVOLT", "Target Voltage", voltage, highVoltage, C::linear, 1.4652, 0},
    {11, "HVPSREFLCTVOLT", "Reflectron Voltage", voltage, highVoltage, C::linear, 1.4652, 0},
    {12, "HVPSREJCTNVOLT", "Rejection Grid Voltage", voltage, highVoltage, C::linear, 1.4652, 0},
    {13, "HVPSDETCURR", "Detector Current", current, microAmpere, C::linear, hvpsCurrent, 0},
    {14, "HVPSSENSPCURR", "+Sensor Current", current, microAmpere, C::linear, hvpsCurrent, 0},
    {15, "HVPSSENSNCURR", "-Sensor Current", current, microAmpere, C::linear, hvpsCurrent, 0},
    {16, "LVPS3V3REFHKVOLT", "+3.3V HK Ref. Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {17, "LVPS3V3REFOPVOLT", "+3.3V OP Ref. Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {18, "LVPSN6V0VOLT", "-6V Voltage", voltage, lowVoltage, C::linear, 0.008864469, -33},
    {19, "LVPSP6V0VOLT", "+6V Voltage", voltage, lowVoltage, C::linear, 0.002417582, 0},
    {20, "LVPS16V0VOLT", "+16V Voltage", voltage, lowVoltage, C::linear, 0.004827106, 0},
    {21, "LVPS3V3VOLT", "+3.3V Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {22, "LVPSN5V0VOLT", "-5V Voltage", voltage, lowVoltage, C::linear, 0.008864469, -33},
    {23, "LVPSP5V0VOLT", "+5V Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {24, "LVPS3V3CURR", "+3.3V Current", current, ampere, C::linear, 0.001611722, 0},
    {25, "LVPS16V0CURR", "+16V Current", current, ampere, C::linear, 0.000161172, 0},
    {26, "LVPSP6V0CURR", "+6V Current", current, ampere, C::linear, 8.05861e-05, 0},
    {27, "LVPSN6V0CURR", "-6V Current", current, ampere, C::linear, -8.05861e-05, 0},
    {28, "LVPSP5V0CURR", "+5V Current", current, ampere, C::linear, 2.01465e-05, 0},
    {29, "LVPSN5V0CURR", "-5V Current", current, ampere, C::linear, -2.01465e-05, 0},
    {30, "LVPSP2V5CURR", "+2.5V Current", current, ampere, C::linear, 0.001611722, 0},
    {31, "LVPSN2V5CURR", "-2.5V Current", current, ampere, C::linear, 4.0293e-05, 0},
    {32, "CSA0TEMP", "QV CSA Temperature", temperature, celsius, C::polynomialA, 0, 0},
    {33, "CSA1TEMP", "QI/QT CSA Temperature", temperature, celsius, C::polynomialA, 0, 0},
    {34, "DETTEMP", "Det. Buffer Temperature", temperature, celsius, C::polynomialA, 0, 0},
    {35, "LVPSBDTEMP", "LVPS Temperature", temperature, celsius, C::polynomialC, 0, 0},
    {36, "HVPSBDTEMP", "HVPS Temperature", temperature, celsius, C::polynomialC, 0, 0},
    {37, "LVPSP2V5VOLT", "+2.5V Voltage", voltage, lowVoltage, C::linear, 0.001611722, 0},
    {38, "LVPSN2V5VOLT", "-2.5V Voltage", voltage, lowVoltage, C::linear, 0.008864469, -33},
    {39, "LVPSSPAREADC", "Unused", noType, noFormat, C::identity, 0, 0},
    {40, "NOT DEFINED", "MP Low Trigger Level", voltage, lowVoltage, C::linear, triggerLevel, 0},
    {41, "NOT DEFINED", "MP High Trigger Level", voltage, lowVoltage, C::linear, triggerLevel, 0},
    {42, "NOT DEFINED", "MP Mid Trigger Level", voltage, lowVoltage, C::linear, triggerLevel, 0},
    {1000, "NOT DEFINED", "No ADC channel", noType, noFormat, C::zero, 0, 0},
}};

// Raw values 43 to 999, negative ones and those above 1000 have no row and give nullopt; 1000 maps
// to index 43.
std::optional<size_t> indexOf(int64_t rawValue) {
    if (rawValue >= 0 && rawValue <= 42) return static_cast<size_t>(rawValue);
    if (rawValue == 1000) return rows.size() - 1;
    return std::nullopt;
}

std::optional<size_t> indexOfMnemonic(std::string_view mnemonic) {
    // Stopping at 38 leaves out the spare channel and the rows that share the mnemonic "NOT
    // DEFINED", which could not be told apart by name.
    for (size_t i = 0; i <= 38; ++i)
        if (rows[i].mnemonic == mnemonic) return i;
    return std::nullopt;
}

// The index must come from one of the lookups or be below 44, as the array access does not check
// it. The count is not limited to the ADC's range.
double value(size_t index, int64_t count) {
    const Row& row = rows[index];
    const double x = static_cast<double>(count);
    switch (row.calibration) {
    case C::linear: {
        // Row 5 at count 2700 gives 2700 × -0.1113 = -300.51, plus 324.23 = 23.72. Row 18 at count
        // 0 gives its offset, -33.
        const double scaled = x * row.multiplier;
        // Skipping a zero offset keeps the sign of a zero product: count 0 on row 27 yields -0.0,
        // which adding 0 would turn into +0.0.
        return row.offset != 0 ? scaled + row.offset : scaled;
    }
    case C::polynomialA: return polynomial(polynomialA, x);
    case C::polynomialB: return polynomial(polynomialB, x);
    case C::polynomialC: return polynomial(polynomialC, x);
    case C::identity: return x;
    case C::zero: return 0.0;
    }
    return 0.0;
}

} // namespace Shardmill::AdcChannelTable

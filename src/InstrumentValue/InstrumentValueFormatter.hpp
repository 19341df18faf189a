#pragma once
// How the double of an instrument value is shown: each case has a unit text, a
// display scale (the factor from the held value, in base units, to the number
// shown) and a fixed text form, e.g. lowVoltage "%.2fV", microAmpere
// "%.1fµA" of x × 1e6. The housekeeping channels and the XML packet decoding
// use the units, scales and texts. Stored as its integer raw value; the case
// order is not the raw-value order (milliAmpere 12 comes before ampere 11).
// "ºC" and "º" use the masculine ordinal indicator U+00BA.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace InstrumentValue {

enum class InstrumentValueFormatter {
    none, highVoltage, lowVoltage, microAmpere, milliAmpere, ampere, celsius, timeInterval, value,
    kilometerPerSecond, femtoCoulomb, picoCoulomb, nanometer, micrometer, kilogram, degree,
};

// The unit text shown after the number ("V", "µA", "ºC"; empty for none and value).
std::string_view unit(InstrumentValueFormatter formatter);
// The factor that turns the held value into the number shown (1e6 for microAmpere).
// kilometerPerSecond readings are held in km/s: its scale is 1.
double scale(InstrumentValueFormatter formatter);
// The display text of the value; the empty text for an absent value, and for
// any value with the formatter none.
std::string format(InstrumentValueFormatter formatter, std::optional<double> value);

// The shortest decimal text that reads back as the same double, with at least
// one digit after the point ("2.5", "1.0"), in exponent form below 1e-4 and
// above 2^54 ("1e-05", "1.5e+20"); "nan", "inf", "-inf".
std::string shortestText(double value);

} // namespace InstrumentValue

template <>
struct Support::EnumTable<InstrumentValue::InstrumentValueFormatter> {
    static constexpr std::string_view name = "InstrumentValueFormatter";
    using T = InstrumentValue::InstrumentValueFormatter;
    static constexpr std::array<EnumEntry<T, int64_t>, 16> entries{{
        {T::none, 0, "none"},
        {T::highVoltage, 1, "highVoltage"},
        {T::lowVoltage, 2, "lowVoltage"},
        {T::microAmpere, 10, "microAmpere"},
        {T::milliAmpere, 12, "milliAmpere"},
        {T::ampere, 11, "ampere"},
        {T::celsius, 20, "celsius"},
        {T::timeInterval, 30, "timeInterval"},
        {T::value, 40, "value"},
        {T::kilometerPerSecond, 50, "kilometerPerSecond"},
        {T::femtoCoulomb, 60, "femtoCoulomb"},
        {T::picoCoulomb, 61, "picoCoulomb"},
        {T::nanometer, 80, "nanometer"},
        {T::micrometer, 81, "micrometer"},
        {T::kilogram, 90, "kilogram"},
        {T::degree, 100, "degree"},
    }};
};

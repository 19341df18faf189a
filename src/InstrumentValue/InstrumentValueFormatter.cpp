/*
 * Turns a reading held in base units into display text. One table supplies unit, scale and printf
 * form for each formatter, and the public functions read from it, so the three stay consistent.
 * The formatter value has no fixed form and goes to a separate routine that writes the shortest
 * round-trip decimal.
 */
#include "InstrumentValue/InstrumentValueFormatter.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/printf.h>

namespace InstrumentValue {

namespace {

// The unit is repeated inside the format text, so both must be changed together. A null format
// means there is no printf form.
struct Form {
    std::string_view unit;
    double scale;
    const char* format; // printf form of the scaled value
};

Form form(InstrumentValueFormatter formatter) {
    using F = InstrumentValueFormatter;
    switch (formatter) {
    case F::none: return {"", 1, nullptr};
    case F::highVoltage: return {"V", 1, "%.0fV"};
    case F::lowVoltage: return {"V", 1, "%.2fV"};
    case F::microAmpere: return {"µA", 1e6, "%.1fµA"};
    case F::milliAmpere: return {"mA", 1000, "%.0fmA"};
    case F::ampere: return {"A", 1, "%.2fA"};
    case F::celsius: return {"ºC", 1, "%.1fºC"};
    case F::timeInterval: return {"s", 1, "%.3fs"};
    case F::value: return {"", 1, nullptr};
    case F::kilometerPerSecond: return {"km/s", 1, "%.1fkm/s"};
    case F::femtoCoulomb: return {"fC", 1e15, "%.0ffC"};
    case F::picoCoulomb: return {"pC", 1e12, "%.2fpC"};
    case F::nanometer: return {"nm", 1e9, "%.0fnm"};
    case F::micrometer: return {"µm", 1e6, "%.2fµm"};
    case F::kilogram: return {"kg", 1, "%.3ekg"};
    case F::degree: return {"º", 1, "%.1fº"};
    }
    return {"", 1, nullptr};
}

} // namespace

std::string_view unit(InstrumentValueFormatter formatter) { return form(formatter).unit; }

double scale(InstrumentValueFormatter formatter) { return form(formatter).scale; }

std::string format(InstrumentValueFormatter formatter, std::optional<double> value) {
    if (!value) return {};
    // Must come before the table lookup, because the row for value has a null format and would
    // give empty text.
    if (formatter == InstrumentValueFormatter::value) return shortestText(*value);
    const Form f = form(formatter);
    if (!f.format) return {};
    // For microAmpere, 2.5e-6 × 1e6 = 2.5 is shown as "2.5µA".
    return fmt::sprintf(f.format, *value * f.scale);
}

std::string shortestText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // A negative zero is not less than 0, so its sign has to come from signbit.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest round-trip digits and the decimal exponent of the first digit.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    // The view is not null-terminated, so atoi gets a string copy; it accepts the leading sign, as
    // in "+03".
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    std::string out = value < 0 ? "-" : "";
    // The limit is strict: exactly 2^54 is still written out in full.
    if (exponent < -4 || std::abs(value) > 0x1.0p54) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out;
    }
    if (exponent < 0) {
        // 0.05 has digits "5" and exponent -2, so one zero is inserted: "0.05".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        // 1500 has digits "15" and exponent 3; 4 - 2 = 2 zeros are appended, giving "1500.0".
        out += digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0') + ".0";
    } else {
        // 2.5 has digits "25" and exponent 0, so the point goes after the first digit.
        out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
               digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

} // namespace InstrumentValue

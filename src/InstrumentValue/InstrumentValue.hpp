#pragma once
// One typed reading that an instrument reports with an event or a packet: the
// raw integer it sent, the engineering value derived from it (held in base
// units: volts, amperes, degrees Celsius, seconds, coulombs, metres,
// kilograms, degrees), the names under which it is shown and the formatter of
// its display text. Assembled events, the spectrum event object, the packet
// viewers and the event catalogue keep lists of them.

#include <cstdint>
#include <optional>
#include <string>

#include "InstrumentValue/InstrumentValueFormatter.hpp"
#include "InstrumentValue/InstrumentValueType.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace InstrumentValue {

struct InstrumentValue {
    InstrumentValueType type = InstrumentValueType::none;
    // The display name; absent when the reading is known only by its raw name.
    std::optional<std::string> name;
    std::optional<double> doubleValue;
    std::optional<std::string> stringValue;
    std::optional<bool> boolValue;
    InstrumentValueFormatter formatter = InstrumentValueFormatter::none;
    int64_t rawValue = 0;
    std::string rawName;

    InstrumentValue() = default;
    // The fields in the order of the keyed coding.
    InstrumentValue(InstrumentValueType type, int64_t rawValue, std::string rawName,
                    std::optional<std::string> name, std::optional<double> doubleValue,
                    std::optional<std::string> stringValue, std::optional<bool> boolValue,
                    InstrumentValueFormatter formatter);

    // `name` when present, else `rawName`.
    const std::string& displayName() const { return name ? *name : rawName; }
    // The display text: the formatted double for voltages, currents,
    // temperatures, time intervals and values ("" when absent); "Y"/"N" for a
    // flag; the state text or "?"; else the raw value in decimal.
    std::string valueText() const;

    // Keyed coding: "type", "rawValue", "rawName", "name", "doubleValue",
    // "stringValue", "boolValue", "formatter" in this order, absent optionals
    // as null; decoding needs type, rawValue, rawName and formatter.
    void encode(Support::Encoder& encoder) const;
    static InstrumentValue decode(const Support::Decoder& decoder);

    friend bool operator==(const InstrumentValue&, const InstrumentValue&) = default;
};

} // namespace InstrumentValue

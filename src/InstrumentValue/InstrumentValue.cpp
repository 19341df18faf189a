/*
 * Fills an instrument value from its parts and chooses its display text by type, leaving number
 * formatting to the formatter functions.
 */
#include "InstrumentValue/InstrumentValue.hpp"

namespace InstrumentValue {

InstrumentValue::InstrumentValue(InstrumentValueType type, int64_t rawValue, std::string rawName,
                                 std::optional<std::string> name, std::optional<double> doubleValue,
                                 std::optional<std::string> stringValue, std::optional<bool> boolValue,
                                 InstrumentValueFormatter formatter)
    : type(type), name(std::move(name)), doubleValue(doubleValue), stringValue(std::move(stringValue)),
      boolValue(boolValue), formatter(formatter), rawValue(rawValue), rawName(std::move(rawName)) {}

std::string InstrumentValue::valueText() const {
    using T = InstrumentValueType;
    switch (type) {
    case T::voltage:
    case T::current:
    case T::temperature:
    case T::timeInterval:
    case T::value:
        // The formatter decides the unit and digits here, independently of the type.
        return format(formatter, doubleValue);
    case T::flag:
        return boolValue.value_or(false) ? "Y" : "N";
    case T::state:
        return stringValue.value_or("?");
    default:
        // Parameters, strings, angles, charges and none end here, so their text is the raw integer
        // even when doubleValue or stringValue is set.
        return std::to_string(rawValue);
    }
}

} // namespace InstrumentValue

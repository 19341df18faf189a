#pragma once
// What the conversions of chemistry records to and from the records of the
// remote research database share: the JSON texts embedded in a record (a
// molecule, a contamination list), enumerations that travel by case name, and
// measurements sent as bare numbers in the unit the reading side assumes.
// None of them throws: a value that cannot be written gives no text, a text
// that cannot be read gives no value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/EventEnumerations.hpp"

namespace Chemistry::RemoteRecords {

// The value's keyed form as JSON text with ISO 8601 dates; none when it cannot be written.
template <typename T>
std::optional<std::string> jsonText(const T& value) {
    try {
        Support::JSONEncoder encoder;
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::iso8601;
        return encoder.encode(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The value of such a text; none when there is no text or it does not decode.
template <typename T>
std::optional<T> fromJSONText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        Support::JSONDecoder decoder;
        decoder.dateDecodingStrategy = Support::DateCodingStrategy::iso8601;
        return decoder.decode<T>(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The case of the same name in the other enumeration: the remote and local
// twins give each case the same raw value (though they declare their cases in
// different orders and show other texts).
template <typename To, typename From>
To sameCase(From value) {
    return *Support::fromRaw<To>(Support::rawValue(value));
}

// The measurement's number in the given unit of its kind.
template <typename Kind>
double valueIn(const CustomUnits::Measurement<Kind>& measurement, const std::shared_ptr<const Kind>& unit) {
    return measurement.converted(unit).value;
}
template <typename Kind>
std::optional<double> valueIn(const std::optional<CustomUnits::Measurement<Kind>>& measurement,
                              const std::shared_ptr<const Kind>& unit) {
    if (!measurement) return std::nullopt;
    return valueIn(*measurement, unit);
}
template <typename Kind>
std::optional<CustomUnits::Measurement<Kind>> measurement(const std::optional<double>& value,
                                                          const std::shared_ptr<const Kind>& unit) {
    if (!value) return std::nullopt;
    return CustomUnits::Measurement<Kind>(*value, unit);
}

// The remote ion type's texts: "Anion" / "anion", ...; the display names by raw value.
std::string_view displayName(HaldenModels::IonType ionType);
std::string_view name(HaldenModels::IonType ionType);
std::vector<std::string_view> ionTypeDisplayNames();

} // namespace Chemistry::RemoteRecords

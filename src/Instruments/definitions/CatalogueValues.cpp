/*
 * Looks up one key of a catalogue dictionary and returns its value only if the kind fits. A
 * missing key and a value of the wrong kind look the same to the caller, who supplies any default.
 */
#include "Instruments/definitions/CatalogueValues.hpp"

#include <limits>

namespace Instruments::Catalogue {

using Kind = Support::CodingValue::Kind;

std::optional<int64_t> integer(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value) return std::nullopt;
    if (value->kind() == Kind::integer) return value->integer();
    // An unsigned value counts as long as it fits int64_t; a larger one gives nullopt instead of
    // wrapping to a negative number.
    if (value->kind() == Kind::unsignedInteger && value->unsignedInteger() <= uint64_t(INT64_MAX))
        return int64_t(value->unsignedInteger());
    return std::nullopt;
}

std::optional<double> number(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value || !value->isNumber()) return std::nullopt;
    return value->numberAsDouble();
}

std::optional<bool> boolean(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value || value->kind() != Kind::boolean) return std::nullopt;
    return value->boolean();
}

std::optional<std::string> text(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value || value->kind() != Kind::string) return std::nullopt;
    return value->string();
}

// Returns a pointer into the dictionary's own value, not a copy, so it must not outlive that
// dictionary. An empty array gives a non-null pointer; nullptr means absent or not an array.
const Support::CodingValue::Array* array(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value || value->kind() != Kind::array) return nullptr;
    return &value->array();
}

const Dictionary* dictionary(const Dictionary& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (!value || value->kind() != Kind::dictionary) return nullptr;
    return &value->dictionary();
}

} // namespace Instruments::Catalogue

#pragma once
// Typed reads from a dictionary of the built-in instrument catalogue: a value
// counts only when it has the expected kind (an integer for integer keys, any
// number for number keys, a Boolean for Boolean keys, a text for text keys).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/coding/CodingValue.hpp"

namespace Instruments::Catalogue {

using Dictionary = Support::CodingValue::Dictionary;

std::optional<int64_t> integer(const Dictionary& dictionary, std::string_view key);
std::optional<double> number(const Dictionary& dictionary, std::string_view key);
std::optional<bool> boolean(const Dictionary& dictionary, std::string_view key);
std::optional<std::string> text(const Dictionary& dictionary, std::string_view key);
const Support::CodingValue::Array* array(const Dictionary& dictionary, std::string_view key);
const Dictionary* dictionary(const Dictionary& dictionary, std::string_view key);

} // namespace Instruments::Catalogue

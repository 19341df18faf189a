/*
 * Reads the number-or-array variant without converting between the two: asking for the alternative
 * not held gives nullopt, and arrayValue hands out a copy.
 */
#include "Shardmill/processed/ProcessedEventValue.hpp"

namespace Shardmill {

std::optional<int64_t> ProcessedEventValue::integerValue() const {
    if (const auto* n = std::get_if<int64_t>(&value_)) return *n;
    return std::nullopt;
}

std::optional<std::vector<int64_t>> ProcessedEventValue::arrayValue() const {
    if (const auto* a = std::get_if<std::vector<int64_t>>(&value_)) return *a;
    return std::nullopt;
}

Support::CodingValue ProcessedEventValue::objectValue() const {
    if (const auto* n = std::get_if<int64_t>(&value_)) return Support::CodingValue(*n);
    // Past the integer case the array remains; an empty one gives an empty Array.
    Support::CodingValue::Array values;
    for (int64_t v : std::get<std::vector<int64_t>>(value_)) values.emplace_back(v);
    return Support::CodingValue(std::move(values));
}

} // namespace Shardmill

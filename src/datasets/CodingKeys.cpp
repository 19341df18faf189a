/*
 * Each function reads the EnumTable rows in the header, so a key's text and integer cannot drift
 * apart: codingKey(26) gives datasetIdentifier, although it is the fifth enumerator.
 */
#include "datasets/CodingKeys.hpp"

namespace DataSets {

std::string_view stringValue(CodingKeys key) { return Support::text(key); }

int intValue(CodingKeys key) { return Support::rawValue(key); }

std::optional<CodingKeys> codingKey(std::string_view stringValue) { return Support::fromText<CodingKeys>(stringValue); }

std::optional<CodingKeys> codingKey(int intValue) { return Support::fromRaw<CodingKeys>(intValue); }

std::string description(CodingKeys key) {
    return "CodingKeys(stringValue: \"" + std::string(stringValue(key)) +
           "\", intValue: " + std::to_string(intValue(key)) + ")";
}

} // namespace DataSets

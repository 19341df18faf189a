#pragma once
// A list of doubles kept in one blob column of the reference database: the
// thresholds of a template type and a contamination's model parameters and
// their uncertainties. Order and duplicates are kept; an empty list is a value.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"

namespace Chemistry {

struct DoubleArray {
    std::vector<double> array;

    // The column's blob: {"array": [reals]} as a binary property list, the
    // data object at the root of a keyed archive.
    std::vector<uint8_t> blobValue() const;
    // None when the archive's root object is null; a damaged blob, or one
    // whose list holds anything but numbers, throws Support::DecodingError.
    static std::optional<DoubleArray> fromBlob(std::span<const uint8_t> blob);

    friend bool operator==(const DoubleArray&, const DoubleArray&) = default;
};

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::DoubleArray> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::DoubleArray& value) { return value.blobValue(); }
    static std::optional<Chemistry::DoubleArray> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::DoubleArray::fromBlob(blob);
    }
};

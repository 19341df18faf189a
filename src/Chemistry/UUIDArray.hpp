#pragma once
// A list of record identifiers kept in one blob column of the reference
// database: the member lists of the library and catalog rows (contaminations
// of a target, template types of a spectrum template, the members of the
// line-type, cluster-type, composition-type and reference libraries). Order
// and duplicates are kept; an empty list is a value.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Support/core/DatabaseValue.hpp"
#include "Support/core/UUID.hpp"

namespace Chemistry {

struct UUIDArray {
    std::vector<Support::UUID> uuids;

    // The column's blob: {"uuids": [upper-case UUID texts]} as a binary
    // property list, the data object at the root of a keyed archive.
    std::vector<uint8_t> blobValue() const;
    // None when the archive's root object is null; a damaged blob, or one
    // whose list holds anything but UUID texts, throws Support::DecodingError.
    static std::optional<UUIDArray> fromBlob(std::span<const uint8_t> blob);

    friend bool operator==(const UUIDArray&, const UUIDArray&) = default;
};

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::UUIDArray> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::UUIDArray& value) { return value.blobValue(); }
    static std::optional<Chemistry::UUIDArray> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::UUIDArray::fromBlob(blob);
    }
};

#pragma once
// A list of record identifiers kept in one blob column of the reference
// database: the member lists of the chemistry library and catalog rows and
// the child lists of the instrument definition rows. Order and duplicates are
// kept; an empty list is a value.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {

struct UUIDArray {
    std::vector<UUID> uuids;

    // The column's blob: {"uuids": [upper-case UUID texts]} as a binary
    // property list, the data object at the root of a keyed archive.
    std::vector<uint8_t> blobValue() const;
    // None when the archive's root object is null; a damaged blob, or one
    // whose list holds anything but UUID texts, throws DecodingError.
    static std::optional<UUIDArray> fromBlob(std::span<const uint8_t> blob);

    friend bool operator==(const UUIDArray&, const UUIDArray&) = default;
};

} // namespace Support

template <>
struct Support::DatabaseValue<Support::UUIDArray> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Support::UUIDArray& value) { return value.blobValue(); }
    static std::optional<Support::UUIDArray> fromDatabase(std::span<const uint8_t> blob) {
        return Support::UUIDArray::fromBlob(blob);
    }
};

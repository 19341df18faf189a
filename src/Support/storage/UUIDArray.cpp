/*
 * Converts a list of identifiers to and from the blob of a database column, with ArrayBlob
 * handling the archive around the list.
 */
#include "Support/storage/UUIDArray.hpp"

#include "Support/storage/ArrayBlob.hpp"
#include "Support/core/coding/DecodingError.hpp"

namespace Support {

std::vector<uint8_t> UUIDArray::blobValue() const {
    Support::CodingValue::Array list;
    list.reserve(uuids.size());
    for (const auto& uuid : uuids) list.emplace_back(uuid.uuidString());
    return ArrayBlob::encode("uuids", std::move(list));
}

std::optional<UUIDArray> UUIDArray::fromBlob(std::span<const uint8_t> blob) {
    auto list = ArrayBlob::decode("uuids", blob);
    // A null root gives no value, while an empty list gives a UUIDArray without elements.
    if (!list) return std::nullopt;
    UUIDArray value;
    value.uuids.reserve(list->size());
    for (const auto& element : *list) {
        const auto uuid = element.kind() == Support::CodingValue::Kind::string
                              ? Support::UUID::parse(element.string())
                              : std::nullopt;
        // One unreadable element rejects the whole blob, so a list is not silently shortened.
        if (!uuid)
            throw Support::DecodingError::dataCorrupted({{}, "A UUIDArray blob holds an element that is no UUID."});
        value.uuids.push_back(*uuid);
    }
    return value;
}

} // namespace Support

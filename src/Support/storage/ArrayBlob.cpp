/*
 * Packs a list from the inside out, property list first and archive around it, and unpacks it in
 * the opposite order.
 */
#include "Support/storage/ArrayBlob.hpp"

#include <string>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support::ArrayBlob {

std::vector<uint8_t> encode(std::string_view key, Support::CodingValue::Array list) {
    Support::CodingValue::Dictionary root;
    root.append(std::string(key), Support::CodingValue(std::move(list)));
    const auto inner = Support::PropertyListSerialization::binaryData(Support::CodingValue(std::move(root)));
    return Support::KeyedArchiver::archivedData(Support::Data(inner));
}

std::optional<Support::CodingValue::Array> decode(std::string_view key, std::span<const uint8_t> blob) {
    // The null root is tested before the data is unwrapped, so that "no list" comes back as
    // nullopt and stays distinct from a damaged blob, which throws.
    if (Support::KeyedUnarchiver(blob).rootObject().isNull()) return std::nullopt;
    const auto inner = Support::KeyedUnarchiver::unarchivedData(blob);
    const auto root = Support::PropertyListSerialization::valueFromBinary(inner);
    // find() is called only on a dictionary; any other root leaves list null and ends in the same
    // error as a missing key.
    const auto* list = root.kind() == Support::CodingValue::Kind::dictionary ? root.find(key) : nullptr;
    if (!list || list->kind() != Support::CodingValue::Kind::array)
        throw Support::DecodingError::dataCorrupted(
            {{}, "The blob holds no list under \"" + std::string(key) + "\"."});
    return list->array();
}

} // namespace Support::ArrayBlob

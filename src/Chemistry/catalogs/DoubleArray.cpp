/*
 * Stores a list of doubles as a database blob under the key "array" and reads it back, checking
 * the kind of the elements on the way in.
 */
#include "Chemistry/catalogs/DoubleArray.hpp"

#include "Support/storage/ArrayBlob.hpp"
#include "Support/core/coding/DecodingError.hpp"

namespace Chemistry {

std::vector<uint8_t> DoubleArray::blobValue() const {
    Support::CodingValue::Array list(array.begin(), array.end());
    return Support::ArrayBlob::encode("array", std::move(list));
}

std::optional<DoubleArray> DoubleArray::fromBlob(std::span<const uint8_t> blob) {
    auto list = Support::ArrayBlob::decode("array", blob);
    if (!list) return std::nullopt;
    DoubleArray value;
    value.array.reserve(list->size());
    for (const auto& element : *list) {
        // One element of another kind rejects the whole blob, so a caller never receives a
        // shortened or converted list.
        if (element.kind() != Support::CodingValue::Kind::real)
            throw Support::DecodingError::dataCorrupted({{}, "A DoubleArray blob holds an element that is no real."});
        value.array.push_back(element.real());
    }
    return value;
}

} // namespace Chemistry

#pragma once
// Reads records from binary or XML property lists (the format is detected) the
// way Swift's PropertyListDecoder does; "$null" reads as null. Malformed bytes
// are dataCorrupted; the record's own decoding reports the other
// DecodingError cases with their coding path.

#include <cstdint>
#include <span>
#include <string_view>

#include "Support/core/coding/Coding.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

class PropertyListDecoder {
public:
    using Format = PropertyListSerialization::Format;

    std::map<std::string, std::any, std::less<>> userInfo;

    template <typename T>
    T decode(std::span<const uint8_t> bytes, Format* format = nullptr) const {
        const CodingValue root = PropertyListSerialization::value(bytes, format);
        return decodeFromValue<T>(root, codingOptions());
    }
    CodingOptions codingOptions() const { return {DateCodingStrategy::deferredToDate, userInfo, true}; }
};

} // namespace Support

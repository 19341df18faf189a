/*
 * Chooses between the two property-list codecs: writing follows the requested format, while
 * reading goes by the leading bytes and treats input without the binary signature as XML.
 */
#include "Support/documents/PropertyListSerialization.hpp"

#include <cstring>

#include "Support/core/coding/DecodingError.hpp"

namespace Support {

std::vector<uint8_t> PropertyListSerialization::data(const CodingValue& value, Format format) {
    return format == Format::binary ? binaryData(value) : xmlData(value);
}

CodingValue PropertyListSerialization::value(std::span<const uint8_t> bytes, Format* format) {
    const bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist0", 7) == 0;
    // Set before parsing, so the caller learns the format even if parsing throws.
    if (format) *format = binary ? Format::binary : Format::xml;
    return binary ? valueFromBinary(bytes) : valueFromXML(bytes);
}

} // namespace Support

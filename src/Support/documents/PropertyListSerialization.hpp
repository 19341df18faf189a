#pragma once
// Property lists as bytes: the binary form ("bplist00") and the XML form of
// Apple's property-list format, to and from the CodingValue tree. Used by
// PropertyListEncoder/Decoder and by the keyed archiver.
//
// Null has no property-list form: it is written as the string "$null", as
// Swift's property-list encoder does. Readers check every offset, size and
// nesting level (at most 512) and throw DecodingError (dataCorrupted) for
// anything that is not a well-formed property list.

#include <cstdint>
#include <span>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"

namespace Support {

class PropertyListSerialization {
public:
    enum class Format { binary, xml };

    static constexpr size_t maximumDepth = 512;

    // EncodingError for text that is not UTF-8 (or, in XML, holds characters XML cannot).
    static std::vector<uint8_t> data(const CodingValue& value, Format format);
    // Detects the format from the first bytes.
    static CodingValue value(std::span<const uint8_t> bytes, Format* format = nullptr);

    static std::vector<uint8_t> binaryData(const CodingValue& value);
    static std::vector<uint8_t> xmlData(const CodingValue& value);
    static CodingValue valueFromBinary(std::span<const uint8_t> bytes);
    static CodingValue valueFromXML(std::span<const uint8_t> bytes);
};

} // namespace Support

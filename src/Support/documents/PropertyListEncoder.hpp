#pragma once
// Writes records as property lists the way Swift's PropertyListEncoder does:
// binary by default (XML on request), keys in encoding order, dates as
// property-list dates, Data as data, UUIDs as text, null as "$null".

#include <cstdint>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

class PropertyListEncoder {
public:
    using Format = PropertyListSerialization::Format;

    Format outputFormat = Format::binary;
    std::map<std::string, std::any, std::less<>> userInfo;

    template <typename T>
    std::vector<uint8_t> encode(const T& value) const {
        return PropertyListSerialization::data(encodeToValue(value, codingOptions()), outputFormat);
    }
    CodingOptions codingOptions() const { return {DateCodingStrategy::deferredToDate, userInfo, true}; }
};

} // namespace Support

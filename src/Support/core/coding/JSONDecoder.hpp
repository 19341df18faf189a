#pragma once
// Reads JSON text into records the way Swift's JSONDecoder does: text that is
// not JSON (or nests deeper than 512 levels) is dataCorrupted; then the
// record's decoding reports keyNotFound, typeMismatch, valueNotFound or
// dataCorrupted with the coding path. Dates are seconds since 2001-01-01
// unless `dateDecodingStrategy` says otherwise.

#include <cstdint>
#include <span>
#include <string_view>

#include "Support/core/coding/Coding.hpp"

namespace Support {

class JSONDecoder {
public:
    DateCodingStrategy dateDecodingStrategy = DateCodingStrategy::deferredToDate;
    std::map<std::string, std::any, std::less<>> userInfo;

    template <typename T>
    T decode(std::string_view json) const {
        const CodingValue root = parse(json);
        const CodingOptions options{dateDecodingStrategy, userInfo};
        return decodeFromValue<T>(root, options);
    }
    template <typename T>
    T decode(std::span<const uint8_t> json) const {
        return decode<T>(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    }

    // The value tree of JSON text; integers stay integers, other numbers are doubles.
    static CodingValue parse(std::string_view json);
};

} // namespace Support

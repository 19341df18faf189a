#pragma once
// Writes records as JSON text the way Swift's JSONEncoder does: keys in the
// order records encode them, absent optionals left out, dates as seconds since
// 2001-01-01 (or per `dateEncodingStrategy`), Data as Base64, "/" escaped as
// "\/" unless `withoutEscapingSlashes`. NaN and infinities cannot be written
// and fail with EncodingError (invalidValue) at their coding path.

#include <string>

#include "Support/core/coding/Coding.hpp"

namespace Support {

class JSONEncoder {
public:
    struct OutputFormatting {
        bool prettyPrinted = false; // two-space indentation, "key" : value
        bool sortedKeys = false;    // keys in code-point order
        bool withoutEscapingSlashes = false;
    };

    OutputFormatting outputFormatting;
    DateCodingStrategy dateEncodingStrategy = DateCodingStrategy::deferredToDate;
    std::map<std::string, std::any, std::less<>> userInfo;

    template <typename T>
    std::string encode(const T& value) const {
        return write(encodeToValue(value, codingOptions()));
    }
    // The text of an already built value tree.
    std::string write(const CodingValue& value) const;
    CodingOptions codingOptions() const { return {dateEncodingStrategy, userInfo}; }
};

} // namespace Support

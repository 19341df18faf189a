#pragma once
// Settings shared by an encoder or decoder and every container it hands out:
// how dates are written and read, and free-form context for records'
// own coding (Swift's userInfo).

#include <any>
#include <functional>
#include <map>
#include <string>

namespace Support {

enum class DateCodingStrategy {
    deferredToDate,        // seconds since 2001-01-01 (a date in property lists)
    secondsSince1970,      // a number
    millisecondsSince1970, // a number, fractions allowed
    iso8601,               // text "2001-01-01T00:00:00Z"
};

struct CodingOptions {
    DateCodingStrategy dateStrategy = DateCodingStrategy::deferredToDate;
    std::map<std::string, std::any, std::less<>> userInfo;
    // Property lists have no null and hold the string "$null" instead; when
    // set, decodeNil and decodeIfPresent read that string as null.
    bool nullMarkerIsNull = false;
};

} // namespace Support

/*
 * Implements the parts of the value tree that are not inline: number normalisation and widening,
 * lookup, equality and the dictionary's storage. Code that handles a value switches on its kind
 * first, because the typed accessors throw when the kind differs. Dictionaries are plain lists of
 * entries searched linearly from the back.
 */
#include "Support/core/coding/CodingValue.hpp"

#include <limits>
#include <stdexcept>

namespace Support {

// Only numbers above the int64_t maximum end up as unsignedInteger. Decoder::decodeInteger relies
// on this when it refuses that kind without looking at the value.
CodingValue::CodingValue(unsigned long long value) {
    if (value <= uint64_t(std::numeric_limits<int64_t>::max()))
        storage_ = int64_t(value);
    else
        storage_ = uint64_t(value);
}

void CodingValue::throwKindMismatch() { throw std::logic_error("coding value of another kind"); }

// Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
double CodingValue::numberAsDouble() const {
    switch (kind()) {
    case Kind::integer: return double(std::get<int64_t>(storage_));
    case Kind::unsignedInteger: return double(std::get<uint64_t>(storage_));
    case Kind::real: return real();
    default: throw std::logic_error("coding value is not a number");
    }
}

// A member that holds null still gives a pointer, to a null value; nullptr means there is no such
// member.
const CodingValue* CodingValue::find(std::string_view key) const {
    if (kind() != Kind::dictionary) return nullptr;
    return dictionary().find(key);
}

std::string_view CodingValue::kindDescription(Kind kind) {
    switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return "a boolean";
    case Kind::integer:
    case Kind::unsignedInteger:
    case Kind::real: return "a number";
    case Kind::string: return "a string";
    case Kind::data: return "data";
    case Kind::date: return "a date";
    case Kind::uid: return "a UID";
    case Kind::array: return "an array";
    case Kind::dictionary: return "a dictionary";
    }
    return "a value";
}

// Integer 1 and real 1.0 differ because their kinds do. 32-bit and 64-bit reals share a kind and
// compare as doubles, so 0.5f equals 0.5 but 0.1f does not equal 0.1. Dictionaries compare entry
// by entry, so the same members in another order are unequal.
bool operator==(const CodingValue& a, const CodingValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case CodingValue::Kind::null: return true;
    case CodingValue::Kind::boolean: return a.boolean() == b.boolean();
    case CodingValue::Kind::integer: return a.integer() == b.integer();
    case CodingValue::Kind::unsignedInteger: return a.unsignedInteger() == b.unsignedInteger();
    case CodingValue::Kind::real: return a.real() == b.real();
    case CodingValue::Kind::string: return a.string() == b.string();
    case CodingValue::Kind::data: return a.data() == b.data();
    case CodingValue::Kind::date: return a.date() == b.date();
    case CodingValue::Kind::uid: return a.uid() == b.uid();
    case CodingValue::Kind::array: return a.array() == b.array();
    case CodingValue::Kind::dictionary: return a.dictionary() == b.dictionary();
    }
    return false;
}

const CodingValue* CodingValue::Dictionary::find(std::string_view key) const {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->first == key) return &entry->second;
    return nullptr;
}

CodingValue* CodingValue::Dictionary::find(std::string_view key) {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->first == key) return &entry->second;
    return nullptr;
}

// Scans all entries for a new key, so filling a large dictionary this way takes quadratic time;
// append avoids the scan.
CodingValue& CodingValue::Dictionary::insertOrAssign(std::string_view key, CodingValue value) {
    if (CodingValue* existing = find(key)) return *existing = std::move(value);
    return append(std::string(key), std::move(value));
}

// The returned reference points into the entry list and is invalid once a later append makes that
// list reallocate.
CodingValue& CodingValue::Dictionary::append(std::string key, CodingValue value) {
    return entries_.emplace_back(std::move(key), std::move(value)).second;
}

} // namespace Support

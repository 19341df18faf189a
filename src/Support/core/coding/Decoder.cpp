/*
 * Reads typed C++ values out of a CodingValue tree. A Decoder stands for one value and its place
 * in the tree; it either converts that value or opens it as a keyed or unkeyed container, whose
 * nested containers are opened through a temporary Decoder for the member or element. The readers
 * check the kind before they touch the value, and failures become a DecodingError that carries the
 * coding path. Keyed containers look members up by name, while an unkeyed container is a cursor
 * whose calls must follow the order of the elements.
 */
#include "Support/core/coding/Decoder.hpp"

#include <cmath>
#include <limits>

#include "Support/core/coding/CodingBase64.hpp"

namespace Support {

namespace {

// Takes numbers only, since real() throws for other kinds. Seventeen significant digits identify a
// double exactly, so 0.1 prints as 0.10000000000000001; the longest such text has 24 characters
// and fits the buffer.
std::string numberText(const CodingValue& value) {
    switch (value.kind()) {
    case CodingValue::Kind::integer: return std::to_string(value.integer());
    case CodingValue::Kind::unsignedInteger: return std::to_string(value.unsignedInteger());
    default: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value.real());
        return buffer;
    }
    }
}

} // namespace

// The path is put together when asked for, from the parent's path and this value's own key. A
// negative index_ means the value is a keyed member; without a parent it is the top-level value
// and the path is empty.
CodingPath Decoder::codingPath() const {
    if (!parent_) return CodingPath();
    return parent_->appending(index_ >= 0 ? CodingKey::index(index_) : CodingKey(key_));
}

// Null is reported as a missing value, not as a wrong type. The readers can therefore test for the
// kind they want and leave null to this method. The options take part because they decide whether
// the string "$null" counts as null.
void Decoder::throwTypeMismatch(std::string_view type) const {
    if (isNil(*value_, *options_))
        throw DecodingError::valueNotFound(
            std::string(type), {codingPath(), "Expected " + std::string(type) + " value but found null instead."});
    throw DecodingError::typeMismatch(std::string(type),
                                      {codingPath(), "Expected to decode " + std::string(type) + " but found " +
                                                         std::string(CodingValue::kindDescription(value_->kind())) +
                                                         " instead."});
}

void Decoder::throwNumberDoesNotFit(std::string_view type) const {
    throwDataCorrupted("Number <" + numberText(*value_) + "> does not fit in " + std::string(type) + ".");
}

void Decoder::throwDataCorrupted(std::string description) const {
    throw DecodingError::dataCorrupted({codingPath(), std::move(description)});
}

KeyedDecodingContainer Decoder::keyedContainer() const {
    // A null here ends as valueNotFound, through throwTypeMismatch.
    if (value_->kind() != CodingValue::Kind::dictionary) throwTypeMismatch("Dictionary<String, Any>");
    return KeyedDecodingContainer(value_->dictionary(), codingPath(), *options_);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const {
    if (value_->kind() != CodingValue::Kind::array) throwTypeMismatch("Array<Any>");
    return UnkeyedDecodingContainer(value_->array(), codingPath(), *options_);
}

bool Decoder::decodeBool() const {
    if (value_->kind() != CodingValue::Kind::boolean) throwTypeMismatch("Bool");
    return value_->boolean();
}

int64_t Decoder::decodeInteger(std::string_view type, int64_t min, int64_t max) const {
    switch (value_->kind()) {
    case CodingValue::Kind::integer: {
        const int64_t value = value_->integer();
        if (value < min || value > max) throwNumberDoesNotFit(type);
        return value;
    }
    case CodingValue::Kind::unsignedInteger: throwNumberDoesNotFit(type); // above Int64.max
    case CodingValue::Kind::real: {
        // Whole numbers written with a fraction or exponent read as integers; others do not fit.
        const double value = value_->real();
        // The order of these tests matters: converting a double outside the int64_t range is
        // undefined, so the range is checked before the casts. The upper bound is written as 2^63,
        // which a double holds exactly, whereas the int64_t maximum would round up to it. NaN
        // fails the first comparison and infinities fail the range. For an 8-bit target, 3.0 reads
        // as 3, while 3.5 and 300.0 do not fit.
        if (!(value == std::trunc(value)) || value < double(min) || value >= -double(std::numeric_limits<int64_t>::min()) ||
            int64_t(value) < min || int64_t(value) > max)
            throwNumberDoesNotFit(type);
        return int64_t(value);
    }
    default: throwTypeMismatch(type);
    }
}

uint64_t Decoder::decodeUnsigned(std::string_view type, uint64_t max) const {
    switch (value_->kind()) {
    case CodingValue::Kind::integer: {
        const int64_t value = value_->integer();
        // The sign is tested first, because -1 cast to uint64_t would become the largest value and
        // pass for a 64-bit target.
        if (value < 0 || uint64_t(value) > max) throwNumberDoesNotFit(type);
        return uint64_t(value);
    }
    case CodingValue::Kind::unsignedInteger: {
        const uint64_t value = value_->unsignedInteger();
        if (value > max) throwNumberDoesNotFit(type);
        return value;
    }
    case CodingValue::Kind::real: {
        const double value = value_->real();
        // The bound is 2^64, one above the largest uint64_t, and again guards the cast that
        // follows it.
        if (!(value == std::trunc(value)) || value < 0 || value >= 18446744073709551616.0 || uint64_t(value) > max)
            throwNumberDoesNotFit(type);
        return uint64_t(value);
    }
    default: throwTypeMismatch(type);
    }
}

double Decoder::decodeDouble() const {
    if (!value_->isNumber()) throwTypeMismatch("Double");
    return value_->numberAsDouble();
}

float Decoder::decodeFloat() const {
    if (!value_->isNumber()) throwTypeMismatch("Float");
    const double value = value_->numberAsDouble();
    // Only overflow is an error: 1e39 is refused, while a value that was already infinite passes
    // and lost precision is accepted.
    if (std::isfinite(value) && std::isinf(float(value)))
        throwDataCorrupted("Number <" + numberText(*value_) + "> does not fit in Float.");
    return float(value);
}

const std::string& Decoder::stringValue() const {
    if (value_->kind() != CodingValue::Kind::string) throwTypeMismatch("String");
    return value_->string();
}

std::string Decoder::decodeString() const { return stringValue(); }

Data Decoder::decodeData() const {
    // Formats with a data kind deliver the bytes directly; a string is taken as Base64, which is
    // how JSON holds them.
    if (value_->kind() == CodingValue::Kind::data) return value_->data();
    if (value_->kind() != CodingValue::Kind::string) throwTypeMismatch("Data");
    auto bytes = base64Decode(value_->string());
    if (!bytes) throwDataCorrupted("Encountered Data is not valid Base64.");
    return std::move(*bytes);
}

Date Decoder::decodeDate() const {
    // A value that is already a date is returned whatever the strategy says; the strategy only
    // explains numbers and strings.
    if (value_->kind() == CodingValue::Kind::date) return value_->date();
    switch (options_->dateStrategy) {
    case DateCodingStrategy::deferredToDate:
        if (!value_->isNumber()) throwTypeMismatch("Double");
        return Date(value_->numberAsDouble());
    case DateCodingStrategy::secondsSince1970:
        if (!value_->isNumber()) throwTypeMismatch("Double");
        return Date::fromTimeIntervalSince1970(value_->numberAsDouble());
    case DateCodingStrategy::millisecondsSince1970:
        if (!value_->isNumber()) throwTypeMismatch("Double");
        // Dividing as a double keeps fractions of a second: 1500 gives 1.5 seconds.
        return Date::fromTimeIntervalSince1970(value_->numberAsDouble() / 1000.0);
    case DateCodingStrategy::iso8601: {
        if (value_->kind() != CodingValue::Kind::string) throwTypeMismatch("String");
        if (auto date = Date::parseISO8601(value_->string())) return *date;
        throwDataCorrupted("Expected date string to be ISO8601-formatted.");
    }
    }
    throwTypeMismatch("Date");
}

UUID Decoder::decodeUUID() const {
    if (value_->kind() != CodingValue::Kind::string) throwTypeMismatch("String");
    if (auto id = UUID::parse(value_->string())) return *id;
    throwDataCorrupted("Attempted to decode UUID from invalid UUID string.");
}

// One null shared by all callers. Being static, it lives on after the call, so the returned
// reference stays valid.
const CodingValue& KeyedDecodingContainer::nullValue() {
    static const CodingValue null;
    return null;
}

// Only an absent key throws here; a member that holds null is returned like any other. decodeNil
// goes through this method, so it throws for an absent key and does not answer true.
const CodingValue& KeyedDecodingContainer::require(std::string_view key) const {
    if (const CodingValue* value = dictionary_->find(key)) return *value;
    throw DecodingError::keyNotFound(
        CodingKey(key), {path_, "No value associated with key \"" + std::string(key) + "\"."});
}

bool KeyedDecodingContainer::decodeNil(std::string_view key) const { return isNil(require(key), *options_); }

// Keys come in stored order. A key stored twice is listed twice, although looking it up gives the
// last value.
std::vector<std::string> KeyedDecodingContainer::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(dictionary_->size());
    for (const auto& entry : *dictionary_) keys.push_back(entry.first);
    return keys;
}

// The temporary Decoder adds the key to the path and checks the kind, so a mismatch names the
// member and not its container.
KeyedDecodingContainer KeyedDecodingContainer::nestedKeyedContainer(std::string_view key) const {
    return Decoder(require(key), path_, key, *options_).keyedContainer();
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const {
    return Decoder(require(key), path_, key, *options_).unkeyedContainer();
}

void KeyedDecodingContainer::throwDataCorrupted(std::string_view key, std::string description) const {
    throw DecodingError::dataCorrupted({path_.appending(CodingKey(key)), std::move(description)});
}

// Moves the cursor before the caller has looked at the element, so the element counts as consumed
// even if decoding it then fails. At the end it throws and leaves the cursor alone; the path names
// the index that would have come next.
const CodingValue& UnkeyedDecodingContainer::next(std::string_view type) {
    if (isAtEnd())
        throw DecodingError::valueNotFound(std::string(type), {path_.appending(CodingKey::index(int64_t(index_))),
                                                               "Unkeyed container is at end."});
    return (*array_)[index_++];
}

bool UnkeyedDecodingContainer::decodeNil() {
    // At the end next always throws, so the element access below stays in range. The cursor moves
    // past a null only; another value stays in place for the following decode call.
    if (isAtEnd()) next("Any?");
    if (!isNil((*array_)[index_], *options_)) return false;
    ++index_;
    return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedKeyedContainer() {
    // Saved first because next advances index_: for the third element the path must read "Index
    // 2", not "Index 3".
    const size_t index = index_;
    const CodingValue& value = next("Dictionary<String, Any>");
    return Decoder(value, path_, int64_t(index), *options_).keyedContainer();
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer() {
    // As above, the index is taken before the cursor moves.
    const size_t index = index_;
    const CodingValue& value = next("Array<Any>");
    return Decoder(value, path_, int64_t(index), *options_).unkeyedContainer();
}

} // namespace Support

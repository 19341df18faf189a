#pragma once
// The decoding side of the keyed coding layer: a Decoder reads one value of
// the CodingValue tree, either as a single value or through a keyed or
// unkeyed container, and throws DecodingError with the coding path when the
// tree does not hold what is asked for. Include "Support/core/coding/Coding.hpp" to use it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/coding/CodingKey.hpp"
#include "Support/core/coding/CodingOptions.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/Encoder.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {

class KeyedDecodingContainer;
class UnkeyedDecodingContainer;

// Null, or the property-list null marker where the options say so.
inline bool isNil(const CodingValue& value, const CodingOptions& options) {
    return value.isNull() || (options.nullMarkerIsNull && value.kind() == CodingValue::Kind::string &&
                              value.string() == "$null");
}

class Decoder {
public:
    // A decoder reading the top-level value `root`.
    // Both are referenced, not copied: they must outlive the decoder and its containers.
    Decoder(const CodingValue& root, const CodingOptions& options) : value_(&root), options_(&options) {}
    Decoder(const CodingValue&, CodingOptions&&) = delete;
    Decoder(CodingValue&&, const CodingOptions&) = delete;

    KeyedDecodingContainer keyedContainer() const;
    UnkeyedDecodingContainer unkeyedContainer() const;

    // Single value.
    template <typename T>
    T decode() const {
        return Coding<T>::decode(*this);
    }
    bool decodeNil() const { return isNil(*value_, *options_); }
    const CodingValue& value() const { return *value_; }

    // Primitive reads with Swift's checks: integers must fit the type (a
    // number with a fraction is data corrupted), Booleans are only true/false.
    bool decodeBool() const;
    int64_t decodeInteger(std::string_view type, int64_t min, int64_t max) const;
    uint64_t decodeUnsigned(std::string_view type, uint64_t max) const;
    double decodeDouble() const;
    float decodeFloat() const;
    std::string decodeString() const;
    const std::string& stringValue() const; // without a copy
    Data decodeData() const;                // data, or Base64 text
    Date decodeDate() const;                // a date, or per the date strategy
    UUID decodeUUID() const;                // text, either case

    CodingPath codingPath() const;
    const CodingOptions& options() const { return *options_; }

    // typeMismatch ("Expected to decode Double but found a string instead."),
    // or valueNotFound when the value is null.
    [[noreturn]] void throwTypeMismatch(std::string_view type) const;
    [[noreturn]] void throwDataCorrupted(std::string description) const;

private:
    friend class KeyedDecodingContainer;
    friend class UnkeyedDecodingContainer;
    [[noreturn]] void throwNumberDoesNotFit(std::string_view type) const;
    Decoder(const CodingValue& value, const CodingPath& parent, std::string_view key, const CodingOptions& options)
        : value_(&value), parent_(&parent), key_(key), options_(&options) {}
    Decoder(const CodingValue& value, const CodingPath& parent, int64_t index, const CodingOptions& options)
        : value_(&value), parent_(&parent), index_(index), options_(&options) {}

    const CodingValue* value_;
    const CodingPath* parent_ = nullptr;
    std::string_view key_;
    int64_t index_ = -1;
    const CodingOptions* options_;
};

// The members of a keyed value. Missing keys throw keyNotFound, null values
// valueNotFound, except through decodeIfPresent, which reads both as absent.
class KeyedDecodingContainer {
public:
    template <typename T>
    T decode(std::string_view key) const;
    // Absent when the key is missing or null.
    template <typename T>
    std::optional<T> decodeIfPresent(std::string_view key) const;
    // Shorthands: `c.decode("mass", mass)`; decodeIfPresent leaves `out` as it
    // was (its default) when the key is missing or null, and tells whether it read.
    template <typename T>
    void decode(std::string_view key, T& out) const {
        out = decode<T>(key);
    }
    template <typename T>
    bool decodeIfPresent(std::string_view key, T& out) const;

    bool contains(std::string_view key) const { return dictionary_->find(key) != nullptr; }
    // True when the key holds null; keyNotFound when it is missing.
    bool decodeNil(std::string_view key) const;
    // The stored keys in stored order.
    std::vector<std::string> allKeys() const;
    const CodingValue::Dictionary& entries() const { return *dictionary_; }

    KeyedDecodingContainer nestedKeyedContainer(std::string_view key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;
    // Runs `body(decoder)` with a decoder of the value under `key` (null when missing).
    template <typename F>
    decltype(auto) withDecoder(std::string_view key, F&& body) const {
        const CodingValue* value = dictionary_->find(key);
        Decoder child(value ? *value : nullValue(), path_, key, *options_);
        return body(child);
    }
    // Calls `body(key, decoder)` for every member in stored order.
    template <typename F>
    void forEach(F&& body) const {
        for (const auto& [key, value] : *dictionary_) {
            Decoder child(value, path_, std::string_view(key), *options_);
            body(key, child);
        }
    }

    const CodingPath& codingPath() const { return path_; }
    const CodingOptions& options() const { return *options_; }
    // dataCorrupted at this container's path plus `key`.
    [[noreturn]] void throwDataCorrupted(std::string_view key, std::string description) const;

private:
    friend class Decoder;
    friend class UnkeyedDecodingContainer;
    KeyedDecodingContainer(const CodingValue::Dictionary& dictionary, CodingPath path, const CodingOptions& options)
        : dictionary_(&dictionary), path_(std::move(path)), options_(&options) {}
    const CodingValue& require(std::string_view key) const;
    static const CodingValue& nullValue();

    const CodingValue::Dictionary* dictionary_;
    CodingPath path_;
    const CodingOptions* options_;
};

// The elements of a list, read in order.
class UnkeyedDecodingContainer {
public:
    template <typename T>
    T decode();
    // Absent for a null element (which is consumed) and at the end.
    template <typename T>
    std::optional<T> decodeIfPresent();
    // True and consumed when the next element is null.
    bool decodeNil();
    KeyedDecodingContainer nestedKeyedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();

    size_t count() const { return array_->size(); }
    bool isAtEnd() const { return index_ >= array_->size(); }
    size_t currentIndex() const { return index_; }
    const CodingPath& codingPath() const { return path_; }
    const CodingOptions& options() const { return *options_; }

private:
    friend class Decoder;
    friend class KeyedDecodingContainer;
    UnkeyedDecodingContainer(const CodingValue::Array& array, CodingPath path, const CodingOptions& options)
        : array_(&array), path_(std::move(path)), options_(&options) {}
    const CodingValue& next(std::string_view type);

    const CodingValue::Array* array_;
    size_t index_ = 0;
    CodingPath path_;
    const CodingOptions* options_;
};

template <typename T>
T KeyedDecodingContainer::decode(std::string_view key) const {
    if constexpr (isOptional<T>) {
        return decodeIfPresent<typename T::value_type>(key);
    } else {
        Decoder child(require(key), path_, key, *options_);
        return Coding<T>::decode(child);
    }
}

template <typename T>
std::optional<T> KeyedDecodingContainer::decodeIfPresent(std::string_view key) const {
    const CodingValue* value = dictionary_->find(key);
    if (!value || isNil(*value, *options_)) return std::nullopt;
    Decoder child(*value, path_, key, *options_);
    return Coding<T>::decode(child);
}

template <typename T>
bool KeyedDecodingContainer::decodeIfPresent(std::string_view key, T& out) const {
    if constexpr (isOptional<T>) {
        out = decodeIfPresent<typename T::value_type>(key);
        return out.has_value();
    } else {
        const CodingValue* value = dictionary_->find(key);
        if (!value || isNil(*value, *options_)) return false;
        Decoder child(*value, path_, key, *options_);
        out = Coding<T>::decode(child);
        return true;
    }
}

template <typename T>
T UnkeyedDecodingContainer::decode() {
    const size_t index = index_;
    const CodingValue& value = next("value");
    Decoder child(value, path_, int64_t(index), *options_);
    return Coding<T>::decode(child);
}

template <typename T>
std::optional<T> UnkeyedDecodingContainer::decodeIfPresent() {
    if (isAtEnd()) return std::nullopt;
    if (decodeNil()) return std::nullopt;
    return decode<T>();
}

} // namespace Support

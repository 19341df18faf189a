#pragma once
// The encoding side of the keyed coding layer: an Encoder writes one value
// into the CodingValue tree, either as a single value or through a keyed or
// unkeyed container. Include "Support/core/coding/Coding.hpp" to use it; that header
// explains how records take part.

#include <optional>
#include <string>
#include <string_view>

#include "Support/core/coding/CodingKey.hpp"
#include "Support/core/coding/CodingOptions.hpp"
#include "Support/core/coding/CodingValue.hpp"

namespace Support {

template <typename T, typename Enable = void>
struct Coding; // how a type encodes and decodes; specialised in Coding.hpp

template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

class KeyedEncodingContainer;
class UnkeyedEncodingContainer;

class Encoder {
public:
    // An encoder writing the top-level value into `root`.
    // Both are referenced, not copied: they must outlive the encoder and its containers.
    Encoder(CodingValue& root, const CodingOptions& options) : slot_(&root), options_(&options) {}
    Encoder(CodingValue&, CodingOptions&&) = delete;

    KeyedEncodingContainer keyedContainer();
    UnkeyedEncodingContainer unkeyedContainer();

    // Single value.
    template <typename T>
    void encode(const T& value);
    void encodeNil() { *slot_ = CodingValue(); }
    void encodeValue(CodingValue value) { *slot_ = std::move(value); }

    CodingPath codingPath() const;
    const CodingOptions& options() const { return *options_; }
    // An invalid-value error at this encoder's path.
    [[noreturn]] void throwInvalidValue(std::string value, std::string description) const;

private:
    friend class KeyedEncodingContainer;
    friend class UnkeyedEncodingContainer;
    Encoder(CodingValue& slot, const CodingPath& parent, std::string_view key, const CodingOptions& options)
        : slot_(&slot), parent_(&parent), key_(key), options_(&options) {}
    Encoder(CodingValue& slot, const CodingPath& parent, int64_t index, const CodingOptions& options)
        : slot_(&slot), parent_(&parent), index_(index), options_(&options) {}

    CodingValue* slot_;
    const CodingPath* parent_ = nullptr; // null at the top level
    std::string_view key_;
    int64_t index_ = -1;
    const CodingOptions* options_;
};

// Members of a keyed container, in the order they are first encoded.
class KeyedEncodingContainer {
public:
    // Writes `value` under `key`. An absent std::optional writes nothing, as
    // Swift's synthesised coding does; encoding a key again replaces its value.
    template <typename T>
    void encode(std::string_view key, const T& value);
    template <typename T>
    void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) encode(key, *value);
    }
    // Writes `value` under `key`, or null when it is absent (the key is always there).
    template <typename T>
    void encodeOrNil(std::string_view key, const std::optional<T>& value) {
        if (value)
            encode(key, *value);
        else
            encodeNil(key);
    }
    // Writes null (JSON null; "$null" in property lists).
    void encodeNil(std::string_view key) { dictionary_->insertOrAssign(key, CodingValue()); }
    // Appends a key the caller knows is not yet present (large maps).
    template <typename T>
    void encodeAppending(std::string key, const T& value);

    KeyedEncodingContainer nestedKeyedContainer(std::string_view key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
    // An encoder for the value under `key` (Swift's superEncoder(forKey:)).
    template <typename F>
    void withEncoder(std::string_view key, F&& body) {
        CodingValue& slot = dictionary_->insertOrAssign(key, CodingValue());
        Encoder child(slot, path_, key, *options_);
        body(child);
    }

    void reserve(size_t count) { dictionary_->reserve(count); }
    const CodingPath& codingPath() const { return path_; }

private:
    friend class Encoder;
    friend class UnkeyedEncodingContainer;
    KeyedEncodingContainer(CodingValue::Dictionary& dictionary, CodingPath path, const CodingOptions& options)
        : dictionary_(&dictionary), path_(std::move(path)), options_(&options) {}

    CodingValue::Dictionary* dictionary_;
    CodingPath path_;
    const CodingOptions* options_;
};

// Elements of an unkeyed container (a list), in order.
class UnkeyedEncodingContainer {
public:
    // Appends `value`; an absent std::optional appends null.
    template <typename T>
    void encode(const T& value);
    void encodeNil() { array_->emplace_back(); }
    KeyedEncodingContainer nestedKeyedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();

    size_t count() const { return array_->size(); }
    void reserve(size_t count) { array_->reserve(count); }
    const CodingPath& codingPath() const { return path_; }

private:
    friend class Encoder;
    friend class KeyedEncodingContainer;
    UnkeyedEncodingContainer(CodingValue::Array& array, CodingPath path, const CodingOptions& options)
        : array_(&array), path_(std::move(path)), options_(&options) {}

    CodingValue::Array* array_;
    CodingPath path_;
    const CodingOptions* options_;
};

template <typename T>
void Encoder::encode(const T& value) {
    Coding<T>::encode(*this, value);
}

template <typename T>
void KeyedEncodingContainer::encode(std::string_view key, const T& value) {
    if constexpr (isOptional<T>) {
        if (value) encode(key, *value);
    } else {
        CodingValue& slot = dictionary_->insertOrAssign(key, CodingValue());
        Encoder child(slot, path_, key, *options_);
        Coding<T>::encode(child, value);
    }
}

template <typename T>
void KeyedEncodingContainer::encodeAppending(std::string key, const T& value) {
    CodingValue& slot = dictionary_->append(std::move(key), CodingValue());
    Encoder child(slot, path_, dictionary_->entries().back().first, *options_);
    Coding<T>::encode(child, value);
}

template <typename T>
void UnkeyedEncodingContainer::encode(const T& value) {
    const auto index = int64_t(array_->size());
    CodingValue& slot = array_->emplace_back();
    Encoder child(slot, path_, index, *options_);
    Coding<T>::encode(child, value);
}

} // namespace Support

#pragma once
// The format-neutral value tree of the keyed coding layer. Records encode into
// it and decode from it (see "Support/core/coding/Coding.hpp"); the JSON, property-list
// and keyed-archive writers and readers turn it into bytes and back. A
// dictionary keeps its keys in insertion order, which is the order records
// declare their keys in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Support/core/values/Date.hpp"

namespace Support {

// Bytes coded as one data value (Base64 text in JSON, data in property
// lists); a plain std::vector<uint8_t> codes as a list of numbers instead.
class Data : public std::vector<uint8_t> {
public:
    using std::vector<uint8_t>::vector;
    Data() = default;
    explicit Data(std::vector<uint8_t> bytes) : std::vector<uint8_t>(std::move(bytes)) {}
    explicit Data(std::string_view bytes) : std::vector<uint8_t>(bytes.begin(), bytes.end()) {}
};

class CodingValue {
public:
    enum class Kind { null, boolean, integer, unsignedInteger, real, string, data, date, uid, array, dictionary };

    // A keyed-archive object reference (a property-list UID).
    struct UID {
        uint64_t value = 0;
        friend bool operator==(UID, UID) = default;
    };

    using Array = std::vector<CodingValue>;

    // Keys in insertion order. Lookups scan from the back, so that of two
    // equal keys read from a file the last one counts.
    class Dictionary {
    public:
        using Entry = std::pair<std::string, CodingValue>;
        const CodingValue* find(std::string_view key) const;
        CodingValue* find(std::string_view key);
        // Replaces the value of an existing key in its place, or appends.
        CodingValue& insertOrAssign(std::string_view key, CodingValue value);
        // Appends without looking for the key (the caller knows it is new).
        CodingValue& append(std::string key, CodingValue value);
        bool contains(std::string_view key) const { return find(key) != nullptr; }
        bool empty() const { return entries_.empty(); }
        size_t size() const { return entries_.size(); }
        void reserve(size_t n) { entries_.reserve(n); }
        auto begin() const { return entries_.begin(); }
        auto end() const { return entries_.end(); }
        auto begin() { return entries_.begin(); }
        auto end() { return entries_.end(); }
        const std::vector<Entry>& entries() const { return entries_; }
        friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries() == b.entries(); }

    private:
        std::vector<Entry> entries_;
    };

    CodingValue() = default;
    CodingValue(std::nullptr_t) {}
    CodingValue(bool value) : storage_(value) {}
    CodingValue(int value) : storage_(int64_t(value)) {}
    CodingValue(long value) : storage_(int64_t(value)) {}
    CodingValue(long long value) : storage_(int64_t(value)) {}
    CodingValue(unsigned value) : storage_(int64_t(value)) {}
    // Unsigned values that fit are kept signed, so that equal numbers compare equal.
    CodingValue(unsigned long value) : CodingValue((unsigned long long)value) {}
    CodingValue(unsigned long long value);
    CodingValue(double value) : storage_(value) {}
    CodingValue(const char* value) : storage_(std::string(value)) {}
    CodingValue(std::string value) : storage_(std::move(value)) {}
    CodingValue(std::string_view value) : storage_(std::string(value)) {}
    CodingValue(Data value) : storage_(std::move(value)) {}
    CodingValue(Date value) : storage_(value) {}
    CodingValue(UID value) : storage_(value) {}
    CodingValue(Array value) : storage_(Box<Array>(std::move(value))) {}
    CodingValue(Dictionary value) : storage_(Box<Dictionary>(std::move(value))) {}

    // A real that property lists store in 32 bits (a keyed archive's encodeFloat).
    static CodingValue singlePrecision(float value) {
        CodingValue v;
        v.storage_ = value;
        return v;
    }
    bool isSinglePrecision() const { return std::holds_alternative<float>(storage_); }

    static CodingValue emptyArray() { return CodingValue(Array{}); }
    static CodingValue emptyDictionary() { return CodingValue(Dictionary{}); }

    Kind kind() const { return isSinglePrecision() ? Kind::real : Kind(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isNumber() const {
        return kind() == Kind::integer || kind() == Kind::unsignedInteger || kind() == Kind::real;
    }

    // Checked accessors: each throws std::logic_error when the kind differs.
    bool boolean() const { return get<bool>(); }
    int64_t integer() const { return get<int64_t>(); }
    uint64_t unsignedInteger() const { return get<uint64_t>(); }
    double real() const {
        if (const float* single = std::get_if<float>(&storage_)) return *single;
        return get<double>();
    }
    const std::string& string() const { return get<std::string>(); }
    const Data& data() const { return get<Data>(); }
    Date date() const { return get<Date>(); }
    UID uid() const { return get<UID>(); }
    const Array& array() const { return *get<Box<Array>>().pointer; }
    Array& array() { return *get<Box<Array>>().pointer; }
    const Dictionary& dictionary() const { return *get<Box<Dictionary>>().pointer; }
    Dictionary& dictionary() { return *get<Box<Dictionary>>().pointer; }

    // Any number as a double (integers convert); throws for other kinds.
    double numberAsDouble() const;

    // Dictionary member or null when absent or not a dictionary.
    const CodingValue* find(std::string_view key) const;

    // A short English name of the kind for messages: "a number", "a string", ...
    static std::string_view kindDescription(Kind kind);

    // Deep, structural equality. Numbers compare by kind and value.
    friend bool operator==(const CodingValue&, const CodingValue&);

private:
    // Containers live behind a pointer, so that containers being filled keep
    // their address while the parent list grows.
    template <typename T>
    struct Box {
        std::unique_ptr<T> pointer;
        explicit Box(T value) : pointer(std::make_unique<T>(std::move(value))) {}
        Box(const Box& other) : pointer(std::make_unique<T>(*other.pointer)) {}
        Box(Box&&) noexcept = default;
        Box& operator=(const Box& other) {
            if (this != &other) pointer = std::make_unique<T>(*other.pointer);
            return *this;
        }
        Box& operator=(Box&&) noexcept = default;
    };

    [[noreturn]] static void throwKindMismatch();
    template <typename T>
    const T& get() const {
        if (const T* value = std::get_if<T>(&storage_)) return *value;
        throwKindMismatch();
    }
    template <typename T>
    T& get() {
        if (T* value = std::get_if<T>(&storage_)) return *value;
        throwKindMismatch();
    }

    // The alternatives up to Box<Dictionary> follow Kind; a 32-bit real comes last and is a real too.
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Data, Date, UID, Box<Array>,
                 Box<Dictionary>, float>
        storage_;
};

} // namespace Support

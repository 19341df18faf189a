#pragma once
// The storage of a `PacketDataElement` and the members through which it is
// read and written. An element decoded through a compiled frame is 16 bytes:
// a pointer to its item's shared `ItemTexts` (with what kind of value it
// holds) and the raw value. An element built or changed by hand, or of an
// array item, holds its own copy of every field instead. The members (`name`, `state`, `physicalValue`
// ...) all overlay that one storage and read or write the field they are
// named for, so that `element.name == "HKVERSION"`, `*element.physicalValue`
// and `element.type = "UINT16"` read as they would on plain members. They are
// not values of their own: copy the value out (`std::string name =
// element.name;`), never the member.

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "PacketDecoder/decoding/ItemTexts.hpp"

namespace PacketDecoder {

class PacketDataElement;

namespace ElementStorage {

// What a decoded element holds besides its raw value.
enum class Kind : uintptr_t {
    raw = 0,        // the raw value alone
    state = 1,      // `state` points to the item's state text
    converted = 2,  // `physicalValue` from the item's converter, with the item's unit
    adcChannel = 3, // `physicalValue` from the item's ADC channel
};

// Every field of an element built or changed by hand, or of an array item.
struct Fields {
    ItemTexts texts; // with the element's own unit and ADC channel, without table or converter
    std::optional<std::string> state;
    std::optional<double> physicalValue;
    std::vector<std::string> array;
};

// The texts of an element that was given none.
inline constinit const ItemTexts noTexts{};

struct Storage {
    // An `ItemTexts*` with the `Kind` in bits 1 and 2, or, with bit 0 set, a
    // `Fields*` this element owns; all zero for an element given nothing
    // (`noTexts`), so that new elements are made with one zeroing store. A
    // decoded element's state text and engineering value are read from its
    // item's state table and converter (or ADC channel) when asked for: the
    // same raw value gives the same.
    uintptr_t texts = 0;
    int64_t rawValue = 0;

    static constexpr uintptr_t ownedBit = 1, kindBits = 6, pointerBits = ~uintptr_t(7);

    bool owned() const { return texts & ownedBit; }
    Kind kind() const { return Kind((texts & kindBits) >> 1); }
    const Fields& fields() const { return *reinterpret_cast<const Fields*>(texts & pointerBits); }
    Fields& fields() { return *reinterpret_cast<Fields*>(texts & pointerBits); }
    const ItemTexts& itemTexts() const {
        if (owned()) return fields().texts;
        const auto* item = reinterpret_cast<const ItemTexts*>(texts & pointerBits);
        return item ? *item : noTexts;
    }

    const std::string* stateText() const;
    std::optional<double> value() const;
    PacketItemUnit unit() const {
        if (owned()) return fields().texts.unit;
        return kind() == Kind::converted ? itemTexts().unit : PacketItemUnit::none;
    }
    const Shardmill::InstrumentAdcChannel* adcChannel() const {
        const auto& channel = itemTexts().adcChannel;
        if (!channel || (!owned() && kind() != Kind::adcChannel)) return nullptr;
        return &*channel;
    }

    // The element's own copy of its fields, made on the first change.
    Fields& own();

    template <typename Value>
    static const Value* pointer(const std::optional<Value>& value) {
        return value ? &*value : nullptr;
    }
};

// How each member reads and writes its field: `get` gives the value (a
// pointer, none when absent, for the optional ones), `set` stores a new one.
struct Instrument {
    using Value = Shardmill::InstrumentType;
    static Value get(const Storage& s) { return s.itemTexts().instrument; }
    static void set(Storage& s, Value value) { s.own().texts.instrument = value; }
};
struct Name {
    using Value = std::string;
    static const Value& get(const Storage& s) { return s.itemTexts().name; }
    static void set(Storage& s, Value value) { s.own().texts.name = std::move(value); }
};
struct RawValue {
    using Value = int64_t;
    static Value get(const Storage& s) { return s.rawValue; }
    static void set(Storage& s, Value value) { s.rawValue = value; }
};
struct Unit {
    using Value = PacketItemUnit;
    static Value get(const Storage& s) { return s.unit(); }
    static void set(Storage& s, Value value) { s.own().texts.unit = value; }
};
struct BitPosition {
    using Value = int64_t;
    static Value get(const Storage& s) { return s.itemTexts().bitPosition; }
    static void set(Storage& s, Value value) { s.own().texts.bitPosition = value; }
};
struct State {
    using Value = std::string;
    static const Value* get(const Storage& s) { return s.stateText(); }
    static void set(Storage& s, std::optional<Value> value) { s.own().state = std::move(value); }
};
struct PhysicalValue {
    using Value = double;
    static std::optional<Value> get(const Storage& s) { return s.value(); }
    static void set(Storage& s, std::optional<Value> value) { s.own().physicalValue = value; }
};
struct AdcChannel {
    using Value = Shardmill::InstrumentAdcChannel;
    static const Value* get(const Storage& s) { return s.adcChannel(); }
    static void set(Storage& s, std::optional<Value> value) { s.own().texts.adcChannel = value; }
};
struct Type {
    using Value = std::string;
    static const Value* get(const Storage& s) { return Storage::pointer(s.itemTexts().type); }
    static void set(Storage& s, std::optional<Value> value) { s.own().texts.type = std::move(value); }
};
struct Descript {
    using Value = std::string;
    static const Value* get(const Storage& s) { return Storage::pointer(s.itemTexts().descript); }
    static void set(Storage& s, std::optional<Value> value) { s.own().texts.descript = std::move(value); }
};
struct Size {
    using Value = int64_t;
    static const Value* get(const Storage& s) { return Storage::pointer(s.itemTexts().size); }
    static void set(Storage& s, std::optional<Value> value) { s.own().texts.size = value; }
};

// What a value is compared with: texts as views, anything else as itself.
template <typename Value>
using Compared = std::conditional_t<std::is_same_v<Value, std::string>, std::string_view, Value>;

template <typename Value>
void print(std::ostream& stream, const Value& value) {
    if constexpr (std::is_enum_v<Value>) stream << static_cast<int64_t>(value);
    else if constexpr (std::is_same_v<Value, Shardmill::InstrumentAdcChannel>) stream << value.mnemonic();
    else stream << value;
}

} // namespace ElementStorage

// A member holding one value (`name`, `rawValue`, `unit`, `bitPosition`, `instrument`).
template <typename Access>
class ElementValue {
public:
    using Value = typename Access::Value;

    decltype(auto) get() const { return Access::get(s_); }
    operator Value() const { return get(); }

    ElementValue& operator=(Value value) {
        Access::set(s_, std::move(value));
        return *this;
    }
    ElementValue& operator=(const ElementValue& other) { return *this = Value(other.get()); }
    ElementValue(const ElementValue&) = delete;

    friend bool operator==(const ElementValue& a, const ElementStorage::Compared<Value>& b) { return a.get() == b; }
    friend std::ostream& operator<<(std::ostream& stream, const ElementValue& a) {
        ElementStorage::print(stream, a.get());
        return stream;
    }

private:
    friend class PacketDataElement;
    explicit ElementValue(const ElementStorage::Storage& storage) : s_(storage) {}
    ElementValue(uintptr_t texts, int64_t raw) noexcept : s_{texts, raw} {}
    ElementStorage::Storage s_;
};

// A member holding an optional value (`state`, `physicalValue`, `adcChannel`,
// `type`, `descript`, `size`): read as a `std::optional` is.
template <typename Access>
class ElementOptional {
public:
    using Value = typename Access::Value;
    // A pointer to the value, or (for a value worked out when read) the value.
    using Read = decltype(Access::get(std::declval<const ElementStorage::Storage&>()));
    using Reference = std::conditional_t<std::is_pointer_v<Read>, const Value&, Value>;

    Read get() const { return Access::get(s_); }
    bool has_value() const { return bool(get()); }
    explicit operator bool() const { return has_value(); }
    Reference operator*() const { return *get(); }
    const Value* operator->() const
        requires std::is_pointer_v<Read>
    {
        return get();
    }
    Reference value() const {
        if (!has_value()) throw std::bad_optional_access();
        return *get();
    }
    template <typename Default>
    Value value_or(Default&& fallback) const {
        const Read read = get();
        return read ? Value(*read) : Value(std::forward<Default>(fallback));
    }
    operator std::optional<Value>() const {
        const Read read = get();
        return read ? std::optional<Value>(*read) : std::nullopt;
    }

    ElementOptional& operator=(std::optional<Value> value) {
        Access::set(s_, std::move(value));
        return *this;
    }
    ElementOptional& operator=(const ElementOptional& other) { return *this = std::optional<Value>(other); }
    ElementOptional(const ElementOptional&) = delete;

    friend bool operator==(const ElementOptional& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const ElementOptional& a, const ElementStorage::Compared<Value>& b) {
        const Read read = a.get();
        return read && *read == b;
    }
    template <typename Optional>
        requires std::is_same_v<Optional, std::optional<Value>>
    friend bool operator==(const ElementOptional& a, const Optional& b) {
        return b ? a == ElementStorage::Compared<Value>(*b) : !a.has_value();
    }
    friend std::ostream& operator<<(std::ostream& stream, const ElementOptional& a) {
        if (const Read read = a.get()) ElementStorage::print(stream, *read);
        else stream << "nullopt";
        return stream;
    }

private:
    friend class PacketDataElement;
    explicit ElementOptional(const ElementStorage::Storage& storage) : s_(storage) {}
    ElementStorage::Storage s_;
};

// The member holding an array item's values, as decimal texts.
class ElementArray {
public:
    using Value = std::vector<std::string>;
    using const_iterator = Value::const_iterator;
    using value_type = std::string;

    const Value& get() const { return s_.owned() ? s_.fields().array : none(); }
    operator const Value&() const { return get(); }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const std::string& operator[](size_t i) const { return get()[i]; }

    ElementArray& operator=(Value values);
    ElementArray& operator=(const ElementArray& other) { return *this = Value(other.get()); }
    ElementArray(const ElementArray&) = delete;

    friend bool operator==(const ElementArray& a, const Value& b) { return a.get() == b; }

private:
    friend class PacketDataElement;
    explicit ElementArray(const ElementStorage::Storage& storage) : s_(storage) {}
    static const Value& none();
    ElementStorage::Storage s_;
};

} // namespace PacketDecoder

#pragma once
// The keyed coding layer: how records become JSON, property lists and keyed
// archives and come back, following Swift's coding conventions so that files
// stay compatible (keys in declaration order, absent optionals left out, a
// Date as seconds since 2001-01-01, Data as Base64 in JSON, a UUID as its
// upper-case text, an enumeration with raw values as its bare raw value).
//
// A record takes part with two member functions:
//
//   struct Grain {
//       std::string name;
//       double mass = 0;
//       std::optional<double> charge;      // left out when absent
//       IonType ion = IonType::cation;     // an EnumTable enumeration: its raw value
//       std::vector<Support::UUID> parents;
//       Support::Date recorded;
//
//       void encode(Support::Encoder& encoder) const {
//           auto c = encoder.keyedContainer();
//           c.encode("name", name);
//           c.encode("mass", mass);
//           c.encode("charge", charge);
//           c.encode("ion", ion);
//           c.encode("parents", parents);
//           c.encode("recorded", recorded);
//       }
//       static Grain decode(const Support::Decoder& decoder) {
//           auto c = decoder.keyedContainer();
//           Grain g;
//           c.decode("name", g.name);                  // keyNotFound when missing
//           c.decode("mass", g.mass);
//           c.decode("charge", g.charge);              // optional: missing or null is absent
//           c.decode("ion", g.ion);                    // unknown raw value: dataCorrupted
//           c.decodeIfPresent("parents", g.parents);   // keeps the default when missing
//           c.decode("recorded", g.recorded);
//           return g;
//       }
//   };
//
//   std::string json = Support::JSONEncoder().encode(grain);
//   Grain back = Support::JSONDecoder().decode<Grain>(json);
//   std::vector<uint8_t> plist = Support::PropertyListEncoder().encode(grain);
//
// Instead of the static `decode`, a constructor `explicit Grain(const
// Support::Decoder&)` serves too. A type that cannot have members (a type of
// another library) specialises `Support::Coding<T>` with `static void
// encode(Support::Encoder&, const T&)` and `static T decode(const
// Support::Decoder&)`. An enumeration with payloads writes a keyed container
// with one key, the case name, holding a nested keyed container of the
// payload under its labels or "_0", "_1" (nestedKeyedContainer).
//
// Built in: bool, integers (range-checked on reading), float, double,
// std::string, Data, Date, UUID, CodingValue, EnumTable enumerations,
// std::optional, std::vector, std::array, std::set, and maps: with string or
// integer keys a keyed container (integer keys as decimal text), with any
// other key an unkeyed list alternating key and value.

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/Decoder.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/Encoder.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {

// Records: member encode(Encoder&) const and static decode(const Decoder&)
// or a constructor from a Decoder.
template <typename T, typename Enable>
struct Coding {
    static void encode(Encoder& encoder, const T& value) {
        static_assert(requires { value.encode(encoder); },
                      "type has no `void encode(Support::Encoder&) const` and no Support::Coding specialisation");
        value.encode(encoder);
    }
    static T decode(const Decoder& decoder) {
        if constexpr (requires { { T::decode(decoder) } -> std::convertible_to<T>; })
            return T::decode(decoder);
        else if constexpr (std::is_constructible_v<T, const Decoder&>)
            return T(decoder);
        else
            static_assert(sizeof(T) == 0, "type has no static decode(const Support::Decoder&), no constructor "
                                          "from a Decoder and no Support::Coding specialisation");
    }
};

// The Swift name of an integer type, for messages.
template <typename I>
constexpr std::string_view integerTypeName() {
    if constexpr (std::is_signed_v<I>)
        return sizeof(I) == 1 ? "Int8" : sizeof(I) == 2 ? "Int16" : sizeof(I) == 4 ? "Int32" : "Int";
    else
        return sizeof(I) == 1 ? "UInt8" : sizeof(I) == 2 ? "UInt16" : sizeof(I) == 4 ? "UInt32" : "UInt";
}

template <>
struct Coding<bool> {
    static void encode(Encoder& encoder, bool value) { encoder.encodeValue(CodingValue(value)); }
    static bool decode(const Decoder& decoder) { return decoder.decodeBool(); }
};

template <typename I>
struct Coding<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void encode(Encoder& encoder, I value) {
        if constexpr (std::is_signed_v<I>)
            encoder.encodeValue(CodingValue(int64_t(value)));
        else
            encoder.encodeValue(CodingValue((unsigned long long)value));
    }
    static I decode(const Decoder& decoder) {
        if constexpr (std::is_signed_v<I>)
            return I(decoder.decodeInteger(integerTypeName<I>(), std::numeric_limits<I>::min(),
                                           std::numeric_limits<I>::max()));
        else
            return I(decoder.decodeUnsigned(integerTypeName<I>(), std::numeric_limits<I>::max()));
    }
};

template <>
struct Coding<double> {
    static void encode(Encoder& encoder, double value) { encoder.encodeValue(CodingValue(value)); }
    static double decode(const Decoder& decoder) { return decoder.decodeDouble(); }
};

template <>
struct Coding<float> {
    // Written as the double nearest to the float's shortest text (0.1f as 0.1),
    // which reads back as the same float.
    static void encode(Encoder& encoder, float value) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        double widened = value;
        std::from_chars(buffer, end, widened);
        encoder.encodeValue(CodingValue(widened));
    }
    static float decode(const Decoder& decoder) { return decoder.decodeFloat(); }
};

template <>
struct Coding<std::string> {
    static void encode(Encoder& encoder, const std::string& value) { encoder.encodeValue(CodingValue(value)); }
    static std::string decode(const Decoder& decoder) { return decoder.decodeString(); }
};

template <>
struct Coding<std::string_view> {
    static void encode(Encoder& encoder, std::string_view value) { encoder.encodeValue(CodingValue(value)); }
};

template <size_t N>
struct Coding<char[N]> {
    static void encode(Encoder& encoder, const char (&value)[N]) {
        encoder.encodeValue(CodingValue(std::string_view(value)));
    }
};

template <>
struct Coding<const char*> {
    static void encode(Encoder& encoder, const char* value) { encoder.encodeValue(CodingValue(value)); }
};

template <>
struct Coding<Data> {
    static void encode(Encoder& encoder, const Data& value) { encoder.encodeValue(CodingValue(value)); }
    static Data decode(const Decoder& decoder) { return decoder.decodeData(); }
};

template <>
struct Coding<Date> {
    static void encode(Encoder& encoder, Date value);
    static Date decode(const Decoder& decoder) { return decoder.decodeDate(); }
};

template <>
struct Coding<UUID> {
    static void encode(Encoder& encoder, const UUID& value) { encoder.encodeValue(CodingValue(value.uuidString())); }
    static UUID decode(const Decoder& decoder) { return decoder.decodeUUID(); }
};

template <>
struct Coding<CodingValue> {
    static void encode(Encoder& encoder, const CodingValue& value) { encoder.encodeValue(value); }
    static CodingValue decode(const Decoder& decoder) { return decoder.value(); }
};

// An enumeration with raw values: the bare raw value.
template <RawEnumeration E>
struct Coding<E> {
    using Raw = std::remove_cvref_t<RawValueType<E>>;
    static void encode(Encoder& encoder, E value) {
        if constexpr (std::is_same_v<Raw, std::string_view>)
            encoder.encodeValue(CodingValue(rawValue(value)));
        else
            Coding<Raw>::encode(encoder, rawValue(value));
    }
    static E decode(const Decoder& decoder) {
        if constexpr (std::is_same_v<Raw, std::string_view>) {
            const std::string& raw = decoder.stringValue();
            if (auto value = fromRaw<E>(std::string_view(raw))) return *value;
            decoder.throwDataCorrupted("Cannot initialize " + typeName() + " from invalid String value " + raw);
        } else {
            const Raw raw = Coding<Raw>::decode(decoder);
            if (auto value = fromRaw<E>(raw)) return *value;
            decoder.throwDataCorrupted("Cannot initialize " + typeName() + " from invalid " +
                                       std::string(integerTypeName<Raw>()) + " value " + std::to_string(raw));
        }
    }
    static std::string typeName() {
        if constexpr (requires { EnumTable<E>::name; })
            return std::string(EnumTable<E>::name);
        else
            return "enumeration";
    }
};

// Absent is null as a single value or list element; in a keyed container
// encode/decode of an optional leave the key out and read missing as absent.
template <typename T>
struct Coding<std::optional<T>> {
    static void encode(Encoder& encoder, const std::optional<T>& value) {
        if (value)
            Coding<T>::encode(encoder, *value);
        else
            encoder.encodeNil();
    }
    static std::optional<T> decode(const Decoder& decoder) {
        if (decoder.decodeNil()) return std::nullopt;
        return Coding<T>::decode(decoder);
    }
};

template <typename T, typename A>
struct Coding<std::vector<T, A>> {
    static void encode(Encoder& encoder, const std::vector<T, A>& values) {
        if constexpr ((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, double>) {
            // Numbers (waveforms, sample lists) go straight into the list: the
            // same values as element by element, without an encoder for each.
            CodingValue::Array array;
            array.reserve(values.size());
            for (const T value : values) {
                if constexpr (std::is_same_v<T, double>)
                    array.emplace_back(value);
                else if constexpr (std::is_signed_v<T>)
                    array.emplace_back(int64_t(value));
                else
                    array.emplace_back((unsigned long long)value);
            }
            encoder.encodeValue(CodingValue(std::move(array)));
        } else {
            auto container = encoder.unkeyedContainer();
            container.reserve(values.size());
            for (const auto& value : values) container.encode(static_cast<const T&>(value));
        }
    }
    static std::vector<T, A> decode(const Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        std::vector<T, A> values;
        values.reserve(container.count());
        while (!container.isAtEnd()) values.push_back(container.template decode<T>());
        return values;
    }
};

template <typename T, size_t N>
struct Coding<std::array<T, N>> {
    static void encode(Encoder& encoder, const std::array<T, N>& values) {
        auto container = encoder.unkeyedContainer();
        for (const auto& value : values) container.encode(value);
    }
    static std::array<T, N> decode(const Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        if (container.count() != N)
            decoder.throwDataCorrupted("Expected " + std::to_string(N) + " elements but found " +
                                       std::to_string(container.count()) + ".");
        std::array<T, N> values{};
        for (auto& value : values) value = container.template decode<T>();
        return values;
    }
};

// A set is a list, written in the set's (sorted) order.
template <typename T, typename C, typename A>
struct Coding<std::set<T, C, A>> {
    static void encode(Encoder& encoder, const std::set<T, C, A>& values) {
        auto container = encoder.unkeyedContainer();
        for (const auto& value : values) container.encode(value);
    }
    static std::set<T, C, A> decode(const Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        std::set<T, C, A> values;
        while (!container.isAtEnd()) values.insert(container.template decode<T>());
        return values;
    }
};

template <typename M>
struct MapCoding {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static constexpr bool stringKeys = std::is_same_v<K, std::string>;
    static constexpr bool integerKeys = std::is_integral_v<K> && !std::is_same_v<K, bool>;

    static void encode(Encoder& encoder, const M& values) {
        if constexpr (stringKeys || integerKeys) {
            auto container = encoder.keyedContainer();
            container.reserve(values.size());
            for (const auto& [key, value] : values) {
                if constexpr (stringKeys)
                    container.encodeAppending(key, value);
                else
                    container.encodeAppending(std::to_string(key), value);
            }
        } else {
            auto container = encoder.unkeyedContainer();
            container.reserve(values.size() * 2);
            for (const auto& [key, value] : values) {
                container.encode(key);
                container.encode(value);
            }
        }
    }

    static M decode(const Decoder& decoder) {
        M values;
        if constexpr (stringKeys || integerKeys) {
            auto container = decoder.keyedContainer();
            container.forEach([&](const std::string& text, const Decoder& element) {
                if constexpr (stringKeys) {
                    values.insert_or_assign(text, Coding<V>::decode(element));
                } else {
                    K key{};
                    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
                    if (error != std::errc() || end != text.data() + text.size())
                        throw DecodingError::typeMismatch(
                            std::string(integerTypeName<K>()),
                            {element.codingPath(), "Expected Int key but found String key instead."});
                    values.insert_or_assign(key, Coding<V>::decode(element));
                }
            });
        } else {
            auto container = decoder.unkeyedContainer();
            if (container.count() % 2 != 0)
                decoder.throwDataCorrupted("Expected collection of key-value pairs; encountered odd-length array "
                                           "instead.");
            while (!container.isAtEnd()) {
                K key = container.template decode<K>();
                values.insert_or_assign(std::move(key), container.template decode<V>());
            }
        }
        return values;
    }
};

template <typename K, typename V, typename C, typename A>
struct Coding<std::map<K, V, C, A>> : MapCoding<std::map<K, V, C, A>> {};
template <typename K, typename V, typename H, typename E, typename A>
struct Coding<std::unordered_map<K, V, H, E, A>> : MapCoding<std::unordered_map<K, V, H, E, A>> {};

// The tree of a value, and a value from a tree.
template <typename T>
CodingValue encodeToValue(const T& value, const CodingOptions& options = {}) {
    CodingValue root;
    Encoder encoder(root, options);
    Coding<T>::encode(encoder, value);
    return root;
}

template <typename T>
T decodeFromValue(const CodingValue& root, const CodingOptions& options = {}) {
    Decoder decoder(root, options);
    return Coding<T>::decode(decoder);
}

} // namespace Support

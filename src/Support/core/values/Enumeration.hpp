#pragma once
// The one idiom for the system's raw-valued enumerations.
//
// An enumeration is an `enum class` plus one specialisation of
// `Support::EnumTable` listing its cases in declaration order with their raw
// value and their text:
//
//   enum class IonType { anion, cation, undefined };
//   template <> struct Support::EnumTable<IonType> {
//       static constexpr std::array<Support::EnumEntry<IonType, int64_t>, 3> entries{{
//           {IonType::anion, -1, "anion"}, {IonType::cation, 1, "cation"},
//           {IonType::undefined, 0, "undefined"}}};
//   };
//
// Then `Support::fromRaw<IonType>(1)` gives `std::optional<IonType>`,
// `Support::rawValue(e)` the raw value, `Support::text(e)` the text and
// `Support::allCases<IonType>()` every case in declaration order. Raw values
// may be integers or `std::string_view`.

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Support {

template <typename E, typename Raw>
struct EnumEntry {
    E value;
    Raw raw;
    std::string_view text;
};

template <typename E>
struct EnumTable; // specialised per enumeration

template <typename E>
concept RawEnumeration = requires { EnumTable<E>::entries; };

template <RawEnumeration E>
using RawValueType = decltype(EnumTable<E>::entries[0].raw);

template <RawEnumeration E>
constexpr auto rawValue(E value) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.value == value) return entry.raw;
    throw std::logic_error("enumeration case missing from its table");
}

template <RawEnumeration E>
constexpr std::string_view text(E value) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.value == value) return entry.text;
    throw std::logic_error("enumeration case missing from its table");
}

template <RawEnumeration E, typename Raw>
constexpr std::optional<E> fromRaw(const Raw& raw) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.raw == raw) return entry.value;
    return std::nullopt;
}

template <RawEnumeration E>
constexpr std::optional<E> fromText(std::string_view text) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.text == text) return entry.value;
    return std::nullopt;
}

template <RawEnumeration E>
std::vector<E> allCases() {
    std::vector<E> cases;
    cases.reserve(EnumTable<E>::entries.size());
    for (const auto& entry : EnumTable<E>::entries) cases.push_back(entry.value);
    return cases;
}

} // namespace Support

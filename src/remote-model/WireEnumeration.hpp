#pragma once
// The rules every wire enumeration of the remote databases follows. Each one
// is an `enum class` with a `Support::EnumTable` whose raw values are the
// contract with the services (the case order and names are not):
//
//   template <> struct Support::EnumTable<HaldenModels::TargetType> {
//       static constexpr std::string_view name = "TargetType";
//       static constexpr bool wire = true;                 // coded by the rules below
//       static constexpr bool listsCases = true;           // offers allCases
//       static constexpr auto fallback = TargetType::metal; // offers fromName
//       static constexpr std::array<Support::EnumEntry<TargetType, int8_t>, 2> entries{{
//           {TargetType::metal, 0, "metal"}, {TargetType::ice, 1, "ice"}}};
//   };
//
// In a record a case travels as its bare raw value. Reading anything else (a
// number that names no case, a number outside the raw type, a string) is a
// dataCorrupted decoding error naming the type; null is valueNotFound.
// `fromName` reads a name text (the entry's text, exact and case-sensitive)
// and never fails: every other text gives the table's fallback.

#include <string>
#include <string_view>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace HaldenModels {

template <typename E>
concept WireEnumeration = Support::RawEnumeration<E> && requires {
    Support::EnumTable<E>::wire;
};

template <WireEnumeration E>
requires requires { Support::EnumTable<E>::fallback; }
constexpr E fromName(std::string_view name) {
    if (auto value = Support::fromText<E>(name)) return *value;
    return Support::EnumTable<E>::fallback;
}

template <WireEnumeration E>
requires(Support::EnumTable<E>::listsCases) std::vector<E> allCases() { return Support::allCases<E>(); }

template <WireEnumeration E> constexpr auto rawValue(E value) { return Support::rawValue(value); }

template <WireEnumeration E> constexpr std::optional<E> fromRawValue(int64_t raw) {
    for (const auto& entry : Support::EnumTable<E>::entries)
        if (int64_t(entry.raw) == raw) return entry.value;
    return std::nullopt;
}

} // namespace HaldenModels

namespace Support {

template <HaldenModels::WireEnumeration E> struct Coding<E> {
    using Raw = std::remove_cvref_t<RawValueType<E>>;
    static void encode(Encoder& encoder, E value) { Coding<Raw>::encode(encoder, rawValue(value)); }
    static E decode(const Decoder& decoder) {
        const std::string type(EnumTable<E>::name);
        if (decoder.decodeNil()) decoder.throwTypeMismatch(type);
        if (!decoder.value().isNumber())
            decoder.throwDataCorrupted("Cannot initialize " + type + " from a value that is not a number");
        const Raw raw = Coding<Raw>::decode(decoder);
        if (auto value = fromRaw<E>(raw)) return *value;
        decoder.throwDataCorrupted("Cannot initialize " + type + " from invalid " +
                                   std::string(integerTypeName<Raw>()) + " value " + std::to_string(raw));
    }
};

} // namespace Support

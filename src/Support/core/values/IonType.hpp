#pragma once
// The sign of an ion's charge. Line types and their libraries, data sets (as
// their polarity) and spectral lines carry one; a cation is the positive ion.
// Stored everywhere as its raw value (anion 1, cation 0, undefined 2); the
// case order differs from the raw-value order. Keyed coding: the bare raw
// value (Support/Coding.hpp codes every EnumTable enumeration so).

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Support {

enum class IonType { anion, cation, undefined };

// "Anion", "Cation", "Undefined", whatever the locale.
std::string_view description(IonType ionType);

} // namespace Support

template <>
struct Support::EnumTable<Support::IonType> {
    static constexpr std::string_view name = "IonType";
    static constexpr std::array<EnumEntry<Support::IonType, int64_t>, 3> entries{{
        {Support::IonType::anion, 1, "Anion"},
        {Support::IonType::cation, 0, "Cation"},
        {Support::IonType::undefined, 2, "Undefined"},
    }};
};

// One INTEGER column holding the raw value; an unknown value reads as cation.
template <>
struct Support::DatabaseValue<Support::IonType> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(IonType value) { return rawValue(value); }
    static IonType fromDatabase(int64_t stored) {
        return fromRaw<IonType>(stored).value_or(IonType::cation);
    }
};

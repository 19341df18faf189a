#pragma once
// The polarity of a spectrometer: instrument definitions and their tables, the
// spectrum event object and the instrument editors carry one. Stored everywhere
// as its raw value (positive 1, negative 0, dual 2); the case order differs
// from the raw-value order.
// In keyed coding it is the bare raw value (as every EnumTable enumeration);
// an integer that is no raw value fails as data corrupted.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Support {

enum class Polarity { positive, negative, dual };

// The stored list of all polarities in case order, as the polarity picker shows them.
inline constexpr std::array<Polarity, 3> allPolarities{Polarity::positive, Polarity::negative,
                                                       Polarity::dual};

// "Positive Polarity", "Negative Polarity", "Dual Polarity", whatever the locale.
std::string_view description(Polarity polarity);

} // namespace Support

template <>
struct Support::EnumTable<Support::Polarity> {
    static constexpr std::string_view name = "Polarity";
    static constexpr std::array<EnumEntry<Support::Polarity, int64_t>, 3> entries{{
        {Support::Polarity::positive, 1, "Positive Polarity"},
        {Support::Polarity::negative, 0, "Negative Polarity"},
        {Support::Polarity::dual, 2, "Dual Polarity"},
    }};
};

// One INTEGER column holding the raw value; an unknown value reads as positive.
template <>
struct Support::DatabaseValue<Support::Polarity> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Polarity value) { return rawValue(value); }
    static Polarity fromDatabase(int64_t stored) {
        return fromRaw<Polarity>(stored).value_or(Polarity::positive);
    }
};

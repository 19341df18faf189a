#pragma once
// The impact quantity on which the detection of a line or the strength of a
// contamination depends: none (a fixed probability), speed, energy or energy
// density. Template types and contaminations store it; the spectrum code reads
// the event's value of it.
//
// Keyed coding is the bare raw value (0 to 3; another number fails to
// decode); the reference database stores the raw value in an INTEGER column
// and reads a number of no case as `none`.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

enum class ControlParameter { none, speed, energy, energyDensity };

// "Fixed", "Speed", "Energy", "Energy Density".
std::string_view description(ControlParameter value);
// "", "v", "E", "ρ".
std::string_view symbol(ControlParameter value);
// "", "km/s", "eV", "".
std::string_view unit(ControlParameter value);
// The four texts in case order.
const std::vector<std::string_view>& controlParameterDescriptions();

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::ControlParameter> {
    using E = Chemistry::ControlParameter;
    static constexpr std::string_view name = "ControlParameter";
    static constexpr std::array<EnumEntry<E, int64_t>, 4> entries{{
        {E::none, 0, "Fixed"},
        {E::speed, 1, "Speed"},
        {E::energy, 2, "Energy"},
        {E::energyDensity, 3, "Energy Density"},
    }};
};

template <>
struct Support::DatabaseValue<Chemistry::ControlParameter> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::ControlParameter value) { return rawValue(value); }
    static Chemistry::ControlParameter fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::ControlParameter>(stored).value_or(Chemistry::ControlParameter::none);
    }
};

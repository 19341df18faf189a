#pragma once
// What kind of reading an instrument value is; it selects how the reading's
// display text is made. Stored as its integer raw value (note `none` is 1000).

#include <array>
#include <cstdint>

#include "Support/core/values/Enumeration.hpp"

namespace InstrumentValue {

enum class InstrumentValueType {
    voltage, current, temperature, timeInterval, parameter, string, flag, state, value, angle, charge, none,
};

} // namespace InstrumentValue

template <>
struct Support::EnumTable<InstrumentValue::InstrumentValueType> {
    static constexpr std::string_view name = "InstrumentValueType";
    using T = InstrumentValue::InstrumentValueType;
    static constexpr std::array<EnumEntry<T, int64_t>, 12> entries{{
        {T::voltage, 0, "voltage"},     {T::current, 1, "current"},   {T::temperature, 2, "temperature"},
        {T::timeInterval, 3, "timeInterval"}, {T::parameter, 4, "parameter"}, {T::string, 5, "string"},
        {T::flag, 6, "flag"},           {T::state, 7, "state"},       {T::value, 8, "value"},
        {T::angle, 9, "angle"},         {T::charge, 10, "charge"},    {T::none, 1000, "none"},
    }};
};

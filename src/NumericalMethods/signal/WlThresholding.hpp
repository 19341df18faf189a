#pragma once
// The shrinkage rules of the wavelet noise filter, stored by raw value.

#include <array>
#include <cstdint>

#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

enum class WlThresholding { visuallyAdaptive, sure, hybrid, minMax, mad };

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::WlThresholding> {
    using T = NumericalMethods::WlThresholding;
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 5> entries{{
        {T::visuallyAdaptive, 0, "Visually Adaptive"},
        {T::sure, 1, "SURE"},
        {T::hybrid, 2, "Hybrid"},
        {T::minMax, 3, "MinMax"},
        {T::mad, 4, "MAD"},
    }};
};

#pragma once
// The orthonormal wavelet families of the wavelet noise filter, stored by raw value.

#include <array>
#include <cstdint>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

enum class WlWaveletType { haar, beylkin, coiflet, daubechies, symlet, vaidyanathan, battle };

// The parameters (orders) the family offers, empty for Haar, Beylkin and Vaidyanathan.
std::vector<int> parameters(WlWaveletType type);
bool hasParameter(WlWaveletType type);

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::WlWaveletType> {
    using W = NumericalMethods::WlWaveletType;
    static constexpr std::array<Support::EnumEntry<W, int64_t>, 7> entries{{
        {W::haar, 0, "Haar"},
        {W::beylkin, 1, "Beylkin"},
        {W::coiflet, 2, "Coiflet"},
        {W::daubechies, 3, "Daubechies"},
        {W::symlet, 4, "Symlet"},
        {W::vaidyanathan, 5, "Vaidyanathan"},
        {W::battle, 6, "Battle"},
    }};
};

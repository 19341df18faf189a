#pragma once
// The model a bulge is fitted with: none (gauss), the slow decay with a rise
// and a decay time, or the log-normal hump. Coded by its raw value.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class BulgeFit : int64_t { gauss = 0, slowDecay = 1, logNormal = 2 };

// Every case, in raw-value order.
std::vector<BulgeFit> allBulgeFits();
// A uniformly random case.
BulgeFit randomBulgeFit();
// The model of a legacy archive's integer: 1 slow decay, 2 log-normal, any other gauss.
BulgeFit legacyBulgeFit(int64_t raw);

} // namespace DovArerevid

template <> struct Support::EnumTable<DovArerevid::BulgeFit> {
    using F = DovArerevid::BulgeFit;
    static constexpr std::array<Support::EnumEntry<F, int64_t>, 3> entries{{
        {F::gauss, 0, "gauss"},
        {F::slowDecay, 1, "slowDecay"},
        {F::logNormal, 2, "logNormal"},
    }};
};

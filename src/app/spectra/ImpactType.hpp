#pragma once
// What made a spectrum's impact: unknown, space, accelerator, laser or water
// beam. Stored as its integer raw value 0 to 4.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

enum class ImpactType { unknown, space, accelerator, laser, waterBeam };

} // namespace Corvale

template <> struct Support::EnumTable<Corvale::ImpactType> {
    using I = Corvale::ImpactType;
    static constexpr std::string_view name = "ImpactType";
    static constexpr std::array<EnumEntry<I, int64_t>, 5> entries{{
        {I::unknown, 0, "Unknown"},
        {I::space, 1, "Space Impact"},
        {I::accelerator, 2, "Accelerator Impact"},
        {I::laser, 3, "Laser Impact"},
        {I::waterBeam, 4, "Water Beam"},
    }};
};

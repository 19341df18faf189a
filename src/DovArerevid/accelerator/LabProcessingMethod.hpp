#pragma once
// How the QD values of an accelerator record were obtained: untouched, by the
// edge filter, from user-marked feature times, from projectile values the user
// gave, or one of those with a speed correction. Stored as its raw value.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class LabProcessingMethod {
    unprocessed,
    cunningEdge,
    user,
    userParameters,
    cunningEdgePlusSpeedCorrection,
    userPlusSpeedCorrection,
    userParametersPlusSpeedCorrection,
};

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::LabProcessingMethod> {
    using M = DovArerevid::LabProcessingMethod;
    static constexpr std::string_view name = "LabProcessingMethod";
    static constexpr std::array<Support::EnumEntry<M, int64_t>, 7> entries{{
        {M::unprocessed, 0, "Unprocessed"},
        {M::cunningEdge, 1, "Cunning Edge"},
        {M::user, 2, "User Defined"},
        {M::userParameters, 3, "User Provided Projectile Parameters"},
        {M::cunningEdgePlusSpeedCorrection, 4, "N/A"},
        {M::userPlusSpeedCorrection, 5, "N/A"},
        {M::userParametersPlusSpeedCorrection, 6, "N/A"},
    }};
};

namespace DovArerevid {
// "Unprocessed", "Cunning Edge", "User Defined", "User Provided Projectile Parameters", "N/A".
inline std::string_view description(LabProcessingMethod method) { return Support::text(method); }
} // namespace DovArerevid

#pragma once
// The gain stage of the ion-signal chain that per-stage data are kept under:
// stages 1 to 8 and the combined high-dynamic-range signal (raw 9).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace Instruments {

enum class Gain { gain1, gain2, gain3, gain4, gain5, gain6, gain7, gain8, hdr };

std::string description(Gain gain); // "Stage 3", "High Dynamic Range"

// The gains that `stageCount` gain-stage definitions offer: none for fewer
// than two stages, else the first `stageCount` cases.
std::vector<Gain> availableGains(size_t stageCount);

} // namespace Instruments

template <>
struct Support::EnumTable<Instruments::Gain> {
    using T = Instruments::Gain;
    static constexpr std::string_view name = "Gain";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 9> entries{{
        {T::gain1, 1, "gain1"},
        {T::gain2, 2, "gain2"},
        {T::gain3, 3, "gain3"},
        {T::gain4, 4, "gain4"},
        {T::gain5, 5, "gain5"},
        {T::gain6, 6, "gain6"},
        {T::gain7, 7, "gain7"},
        {T::gain8, 8, "gain8"},
        {T::hdr, 9, "hdr"},
    }};
};

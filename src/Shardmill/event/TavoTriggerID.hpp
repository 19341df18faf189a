#pragma once
// Which channels triggered a Tavo event, from the event header: a 4-bit
// mask, bit 0 the high-gain time-of-flight ADC 0i ("MP H"), bit 1 the
// low-gain ADC 0q ("MP L"), bit 2 the mid-gain ADC 1q ("MP M"), bit 3 the
// target charge ADC ("QT"). Every 4-bit value names a case; the text is the
// case's description. `Support::fromRaw` gives none outside 0-15.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class TavoTriggerID {
    undefined,
    hsAdc0i,
    hsAdc0q,
    hsAdc0q_hsAdc0i,
    hsAdc1q,
    hsAdc0i_hsAdc1q,
    hsAdc0q_hsAdc1q,
    hsAdc0i_hsAdc0q_hsAdc1q,
    lsAdc1,
    lsAdc1_hsAdc0i,
    lsAdc1_hsAdc0q,
    lsAdc1_hsAdc0q_hsAdc0i,
    lsAdc1_hsAdc1q,
    lsAdc1_hsAdc0i_hsAdc1q,
    lsAdc1_hsAdc0q_hsAdc1q,
    lsAdc1_hsAdc0i_hsAdc0q_hsAdc1q,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoTriggerID> {
    using T = Shardmill::TavoTriggerID;
    static constexpr std::array<EnumEntry<T, int64_t>, 16> entries{{
        {T::undefined, 0, "Undefined"},
        {T::hsAdc0i, 1, "MP H"},
        {T::hsAdc0q, 2, "MP L"},
        {T::hsAdc0q_hsAdc0i, 3, "MP L+H"},
        {T::hsAdc1q, 4, "MP M"},
        {T::hsAdc0i_hsAdc1q, 5, "MP H+M"},
        {T::hsAdc0q_hsAdc1q, 6, "MP L+M"},
        {T::hsAdc0i_hsAdc0q_hsAdc1q, 7, "MP H+M+L"},
        {T::lsAdc1, 8, "QT"},
        {T::lsAdc1_hsAdc0i, 9, "QT, MP H"},
        {T::lsAdc1_hsAdc0q, 10, "QT, MP L"},
        {T::lsAdc1_hsAdc0q_hsAdc0i, 11, "QT, MP L+H"},
        {T::lsAdc1_hsAdc1q, 12, "QT, MP M"},
        {T::lsAdc1_hsAdc0i_hsAdc1q, 13, "QT, MP H+M"},
        {T::lsAdc1_hsAdc0q_hsAdc1q, 14, "QT, MP L+M"},
        {T::lsAdc1_hsAdc0i_hsAdc0q_hsAdc1q, 15, "QT, MP H+M+L"},
    }};
};

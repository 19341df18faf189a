#pragma once
// The trigger fields of the event header, declared once for the instruments
// that share it (Ruma and Tavo): `EventTrigger<I>::ID` says which channels
// triggered, a 4-bit mask, bit 0 the high-gain time-of-flight ADC 0i ("MP H"),
// bit 1 the low-gain ADC 0q ("MP L"), bit 2 the mid-gain ADC 1q ("MP M"), bit 3
// the target charge ADC ("QT"); every 4-bit value names a case. `Mode` is how
// one time-of-flight ADC triggers, from the header's 2-bit mode fields. Each
// instrument names its own types (`TavoTriggerID`, `RumaTriggerMode`, ...);
// their texts are the cases' descriptions.

#include <array>
#include <cstdint>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

template <InstrumentType Instrument>
struct EventTrigger {
    enum class ID {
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

    enum class Mode {
        disabled,
        threshold,
        singlePulse,
        doublePulse,
    };

    // The enumeration tables: the raw value is the header's bit field.
    static constexpr std::array<Support::EnumEntry<ID, int64_t>, 16> idEntries{{
        {ID::undefined, 0, "Undefined"},
        {ID::hsAdc0i, 1, "MP H"},
        {ID::hsAdc0q, 2, "MP L"},
        {ID::hsAdc0q_hsAdc0i, 3, "MP L+H"},
        {ID::hsAdc1q, 4, "MP M"},
        {ID::hsAdc0i_hsAdc1q, 5, "MP H+M"},
        {ID::hsAdc0q_hsAdc1q, 6, "MP L+M"},
        {ID::hsAdc0i_hsAdc0q_hsAdc1q, 7, "MP H+M+L"},
        {ID::lsAdc1, 8, "QT"},
        {ID::lsAdc1_hsAdc0i, 9, "QT, MP H"},
        {ID::lsAdc1_hsAdc0q, 10, "QT, MP L"},
        {ID::lsAdc1_hsAdc0q_hsAdc0i, 11, "QT, MP L+H"},
        {ID::lsAdc1_hsAdc1q, 12, "QT, MP M"},
        {ID::lsAdc1_hsAdc0i_hsAdc1q, 13, "QT, MP H+M"},
        {ID::lsAdc1_hsAdc0q_hsAdc1q, 14, "QT, MP L+M"},
        {ID::lsAdc1_hsAdc0i_hsAdc0q_hsAdc1q, 15, "QT, MP H+M+L"},
    }};
    static constexpr std::array<Support::EnumEntry<Mode, int64_t>, 4> modeEntries{{
        {Mode::disabled, 0, "Disabled"},
        {Mode::threshold, 1, "Threshold"},
        {Mode::singlePulse, 2, "Single Pulse"},
        {Mode::doublePulse, 3, "Double Pulse"},
    }};
};

} // namespace Shardmill

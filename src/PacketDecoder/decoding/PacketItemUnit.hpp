#pragma once
// The engineering unit of a converted item value. Definitions name it in an
// item's `units` text: "V", "A", "MA" and "C"; anything else is no unit.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace PacketDecoder {

enum class PacketItemUnit { volt, ampere, milliAmpere, celcius, none };

// From an item's unit text: exact "V", "A", "MA", "C"; otherwise `none`.
PacketItemUnit packetItemUnit(const std::optional<std::string>& unitText);
// "V", "A", "mA", "°C", or empty.
std::string_view symbol(PacketItemUnit unit);
// "%.2f V", "%.2f A", "%.1f mA", "%.1f °C" applied to the value; none for `none`.
std::optional<std::string> formatted(PacketItemUnit unit, double value);

} // namespace PacketDecoder

template <>
struct Support::EnumTable<PacketDecoder::PacketItemUnit> {
    using E = PacketDecoder::PacketItemUnit;
    static constexpr std::array<EnumEntry<E, std::string_view>, 5> entries{{
        {E::volt, "V", "volt"},
        {E::ampere, "A", "ampere"},
        {E::milliAmpere, "MA", "milliAmpere"},
        {E::celcius, "C", "celcius"},
        {E::none, "none", "none"},
    }};
};

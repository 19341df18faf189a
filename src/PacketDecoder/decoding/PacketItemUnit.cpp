/*
 * Maps unit texts from definitions to units and renders values with a fixed number of decimals per
 * unit.
 */
#include "PacketDecoder/decoding/PacketItemUnit.hpp"

#include <fmt/format.h>

namespace PacketDecoder {

PacketItemUnit packetItemUnit(const std::optional<std::string>& unitText) {
    if (!unitText) return PacketItemUnit::none;
    // The match uses the raw texts of the EnumTable, so "MA" gives milliAmpere while "mA", the
    // display symbol, gives none.
    const auto unit = Support::fromRaw<PacketItemUnit>(std::string_view(*unitText));
    return unit.value_or(PacketItemUnit::none);
}

std::string_view symbol(PacketItemUnit unit) {
    switch (unit) {
    case PacketItemUnit::volt: return "V";
    case PacketItemUnit::ampere: return "A";
    case PacketItemUnit::milliAmpere: return "mA";
    case PacketItemUnit::celcius: return "°C";
    case PacketItemUnit::none: return "";
    }
    return "";
}

std::optional<std::string> formatted(PacketItemUnit unit, double value) {
    switch (unit) {
    // A value of 3.14159 gives "3.14 V", and 21.37 as celcius gives "21.4 °C".
    case PacketItemUnit::volt: return fmt::format("{:.2f} V", value);
    case PacketItemUnit::ampere: return fmt::format("{:.2f} A", value);
    case PacketItemUnit::milliAmpere: return fmt::format("{:.1f} mA", value);
    case PacketItemUnit::celcius: return fmt::format("{:.1f} °C", value);
    case PacketItemUnit::none: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace PacketDecoder

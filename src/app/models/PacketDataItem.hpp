#pragma once
// One row of a packet viewer's content table: a decoded item of the shown
// packet, with the texts and the colour its cells show and the keys its
// columns sort by. Its "Name" column is the element's name as decoded.

#include <cstdint>
#include <string>

#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct PacketDataItem {
    // The colour of a row's name and value: an "okayErr" or "errOkay" item
    // is green, or red in its state "ERR"; any other item the label colour.
    enum class ValueColor { label, green, red };

    Support::UUID id;
    PacketDecoder::PacketDataElement packetDataElement;

    std::string name() const { return packetDataElement.name; }
    // The state name; else the raw value in decimal when there is no
    // physical value; else the value in its unit (V, A, mA, °C), or as the
    // ADC channel formats it; else the raw value.
    std::string valueText() const;
    ValueColor valueColor() const;
    // "0x" and the low 32 bits of the raw value in upper-case hexadecimal.
    std::string hexValue() const;
    // The low 32 bits of the raw value, the "Raw Value" column's sort key.
    uint32_t rawValue32() const { return uint32_t(uint64_t(packetDataElement.rawValue.get())); }
    int64_t bitPosition() const { return packetDataElement.bitPosition; }
    int64_t byteNumber() const { return bitPosition() / 8; }
    int64_t bitNumber() const { return bitPosition() % 8; }
    // 0 for an item without a size.
    int64_t size() const;
    bool hasSize() const { return bool(packetDataElement.size); }
    std::string description() const;
    std::string type() const;
};

} // namespace Corvale

/*
 * Derives the cell texts, colour and size of one decoded packet element. They are worked out anew
 * on each call, and an absent optional becomes an empty text or 0.
 */
#include "app/models/PacketDataItem.hpp"

#include <cstdio>

#include "InstrumentValue/InstrumentValueFormatter.hpp"
#include "PacketDecoder/decoding/PacketItemUnit.hpp"

namespace Corvale {

std::string PacketDataItem::valueText() const {
    const auto& element = packetDataElement;
    const std::string raw = std::to_string(element.rawValue.get());
    if (element.state) return *element.state;
    if (!element.physicalValue) return raw;
    // A unit that yields no text falls through to the ADC channel's formatter, and without a
    // usable channel to the raw number.
    if (auto text = PacketDecoder::formatted(element.unit, *element.physicalValue)) return *text;
    if (element.adcChannel && !element.adcChannel->isNone()) {
        using InstrumentValue::InstrumentValueFormatter;
        // A formatter number that matches no enumerator is shown with the none formatter.
        const auto formatter = Support::fromRaw<InstrumentValueFormatter>(element.adcChannel->formatterRawValue());
        return InstrumentValue::format(formatter.value_or(InstrumentValueFormatter::none), *element.physicalValue);
    }
    return raw;
}

PacketDataItem::ValueColor PacketDataItem::valueColor() const {
    const auto& element = packetDataElement;
    // An item of these types without a state is green, since only the exact text "ERR" gives red.
    if (element.type && (*element.type == "errOkay" || *element.type == "okayErr"))
        return element.state && *element.state == "ERR" ? ValueColor::red : ValueColor::green;
    return ValueColor::label;
}

std::string PacketDataItem::hexValue() const {
    // The longest text, 0xFFFFFFFF, needs 11 bytes with its terminator. There is no zero padding,
    // so 255 gives 0xFF.
    char text[16];
    std::snprintf(text, sizeof text, "0x%0X", unsigned(rawValue32()));
    return text;
}

int64_t PacketDataItem::size() const { return packetDataElement.size ? int64_t(*packetDataElement.size) : 0; }

std::string PacketDataItem::description() const {
    return packetDataElement.descript ? std::string(*packetDataElement.descript) : std::string();
}

std::string PacketDataItem::type() const {
    return packetDataElement.type ? std::string(*packetDataElement.type) : std::string();
}

} // namespace Corvale

#include "PacketDecoder/decoding/PacketDataElement.hpp"

#include "InstrumentValue/InstrumentValueFormatter.hpp"

namespace PacketDecoder {

namespace {
// The value as the channel's instrument-value formatter shows it.
std::string adcChannelText(const Shardmill::InstrumentAdcChannel& channel, double value) {
    using InstrumentValue::InstrumentValueFormatter;
    const auto formatter = Support::fromRaw<InstrumentValueFormatter>(channel.formatterRawValue());
    return InstrumentValue::format(formatter.value_or(InstrumentValueFormatter::none), value);
}
} // namespace

std::string PacketDataElement::description() const {
    const std::string raw = std::to_string(rawValue);
    if (state) return name + ": " + *state + " (" + raw + ")";
    if (!physicalValue) return name + ": " + raw;
    if (unit != PacketItemUnit::none) return name + ": " + *formatted(unit, *physicalValue) + " (" + raw + ")";
    if (adcChannel) return name + ": " + adcChannelText(*adcChannel, *physicalValue) + " (" + raw + ")";
    return name + ": " + raw;
}

} // namespace PacketDecoder

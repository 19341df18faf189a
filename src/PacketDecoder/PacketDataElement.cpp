#include "PacketDecoder/PacketDataElement.hpp"

#include <fmt/format.h>

namespace PacketDecoder {

namespace {
// TODO: show the value through the channel's instrument-value formatter once
// instrument values are available to the decoder.
std::string adcChannelText(const Shardmill::InstrumentAdcChannel&, double value) { return fmt::format("{:g}", value); }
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

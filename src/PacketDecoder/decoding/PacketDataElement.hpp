#pragma once
// One decoded item of a packet: raw value, state text or engineering value
// with its unit or housekeeping ADC channel, array values, and where it lay.
// An item that could not be decoded gives an error element (state "Error",
// raw value -1) in its place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/PacketItemUnit.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

struct PacketDataElement {
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
    std::string name;
    int64_t rawValue = 0;
    std::optional<std::string> state;
    std::optional<double> physicalValue;
    PacketItemUnit unit = PacketItemUnit::none;
    std::optional<Shardmill::InstrumentAdcChannel> adcChannel;
    std::vector<std::string> array;
    std::optional<std::string> type;
    std::optional<std::string> descript;
    int64_t bitPosition = 0;
    std::optional<int64_t> size;

    bool isError() const { return rawValue == -1 && state && *state == "Error" && !type; }

    // The one-line text the packet viewers list: "<name>: <state> (<raw>)",
    // "<name>: <formatted value> (<raw>)" or "<name>: <raw>".
    std::string description() const;

    friend bool operator==(const PacketDataElement&, const PacketDataElement&) = default;
};

} // namespace PacketDecoder

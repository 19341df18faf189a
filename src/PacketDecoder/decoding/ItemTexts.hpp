#pragma once
// What every element decoded from one frame item shares: the instrument, the
// shown name, type, description, size and position, the unit or ADC channel
// of its engineering value, and the state table and converter its state text
// and engineering value come from. A compiled frame holds one per item and
// is kept for the life of the process, so its elements refer to these texts
// instead of copying them per packet.

#include <cstdint>
#include <optional>
#include <string>

#include "PacketDecoder/decoding/PacketItemUnit.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

struct PacketItemState;
struct PacketItemConverter;

struct ItemTexts {
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
    std::string name;
    std::optional<std::string> type;
    std::optional<std::string> descript;
    std::optional<int64_t> size;
    int64_t bitPosition = 0;
    PacketItemUnit unit = PacketItemUnit::none;                 // of a converted value
    std::optional<Shardmill::InstrumentAdcChannel> adcChannel;  // of an ADC channel's value
    // What an element's state text and engineering value are read from
    // (both kept with the frame): its raw value's text in the state table,
    // the converter's value of its raw value.
    const PacketItemState* states = nullptr;
    const PacketItemConverter* converter = nullptr;
};

} // namespace PacketDecoder

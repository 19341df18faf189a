#pragma once
// One housekeeping channel the trend viewer can plot: a packet item of the
// instrument's housekeeping packet with the converter its type names (then
// neutral plot settings), or one of the instrument's ADC channels (then the
// channel's range, scale and description). Housekeeping values are extracted
// per channel by its `key`, the item's name.

#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/PacketItem.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/decoding/PacketItemUnit.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Corvale {

struct HKChannel {
    std::string key;
    std::optional<PacketDecoder::PacketItemConverter> converter;
    PacketDecoder::PacketItemUnit unit = PacketDecoder::PacketItemUnit::none;
    std::vector<double> range;
    double scale = 1.0;
    std::string description;
    std::optional<Shardmill::InstrumentAdcChannel> adcChannel;
    bool isSelected = false;

    const std::string& id() const { return key; }

    // The channels of a housekeeping item list, in item order; items whose
    // type is unknown, or that have neither a converter nor an ADC channel,
    // are left out.
    static std::vector<HKChannel> channels(Shardmill::InstrumentType instrument,
                                           const std::vector<PacketDecoder::PacketItem>& items,
                                           const PacketDecoder::PacketItemTypes& types,
                                           const PacketDecoder::PacketItemConverters& converters);
    // The channel of one item; none when it is no channel.
    static std::optional<HKChannel> make(const PacketDecoder::PacketItem& item,
                                         const PacketDecoder::PacketItemType& type,
                                         const PacketDecoder::PacketItemConverters& converters,
                                         Shardmill::InstrumentType instrument);

    // A value in the unit's format ("21.5 °C"); none without a value or a unit.
    static std::optional<std::string> valueText(std::optional<double> value, PacketDecoder::PacketItemUnit unit);
};

} // namespace Corvale

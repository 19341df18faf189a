/*
 * Builds the trend viewer's channels from packet item definitions. Each item goes with its
 * looked-up type through one decision: a converter that the type names and the table holds wins,
 * otherwise an ADC channel of the instrument is looked up, otherwise the item is dropped. Nothing
 * is kept between calls.
 */
#include "app/housekeeping/HKChannel.hpp"

#include "Support/core/errors/Logging.hpp"

namespace Corvale {

std::vector<HKChannel> HKChannel::channels(Shardmill::InstrumentType instrument,
                                           const std::vector<PacketDecoder::PacketItem>& items,
                                           const PacketDecoder::PacketItemTypes& types,
                                           const PacketDecoder::PacketItemConverters& converters) {
    std::vector<HKChannel> result;
    for (const auto& item : items) {
        const auto type = types.find(item.type);
        if (type == types.end()) continue;
        if (auto channel = make(item, type->second, converters, instrument)) result.push_back(std::move(*channel));
    }
    return result;
}

// A conversion name missing from `converters` is no error here: the item is then treated as if its
// type had none and gets its ADC chance.
std::optional<HKChannel> HKChannel::make(const PacketDecoder::PacketItem& item,
                                         const PacketDecoder::PacketItemType& type,
                                         const PacketDecoder::PacketItemConverters& converters,
                                         Shardmill::InstrumentType instrument) {
    const auto unit = PacketDecoder::packetItemUnit(item.unit);
    if (type.conversion && !converters.empty()) {
        if (const auto converter = converters.find(*type.conversion); converter != converters.end()) {
            HKChannel channel;
            channel.key = item.name;
            channel.converter = converter->second;
            channel.unit = unit;
            channel.range = {0.0, 1.0};
            channel.scale = 1.0;
            channel.description = item.itemDescription.value_or("");
            return channel;
        }
    }
    // The alias, where there is one, replaces the name in this lookup only; `key` remains the
    // item's name, because extraction goes by it.
    const auto adc = Shardmill::adcChannelNamed(instrument, item.alias ? *item.alias : item.name);
    if (!adc) return std::nullopt;
    // Logged as an error, yet the channel is still returned, with its `converter` empty and
    // `adcChannel` set.
    Support::namedLogger<"HKChannel">()
        ->error("{} has no conversion, although it is an ADC channel: {}", item.name, adc->description());
    HKChannel channel;
    channel.key = item.name;
    channel.unit = unit;
    channel.range = adc->range();
    channel.scale = adc->scale();
    channel.description = std::string(adc->description());
    channel.adcChannel = adc;
    return channel;
}

std::optional<std::string> HKChannel::valueText(std::optional<double> value, PacketDecoder::PacketItemUnit unit) {
    if (!value) return std::nullopt;
    return PacketDecoder::formatted(unit, *value);
}

} // namespace Corvale

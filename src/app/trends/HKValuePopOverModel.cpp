/*
 * Turns one sample into the text the pop-over shows, with the channel's unit choosing the number
 * of decimals.
 */
#include "app/trends/HKValuePopOverModel.hpp"

#include <fmt/format.h>

#include "app/trends/HKTrendsPlotData.hpp"

namespace Corvale {

std::string HKValuePopOverModel::valueText(const HkValue& value, const HKChannel& channel,
                                           const std::optional<std::vector<double>>& statistics) {
    using PacketDecoder::PacketItemUnit;
    const double scale = channel.scale;
    const double v = value.value * scale;
    std::string text;
    switch (channel.unit) {
    case PacketItemUnit::volt:
        text = fmt::format("{:.2f} V", v);
        break;
    case PacketItemUnit::ampere:
        text = fmt::format("{:.2f} A", v);
        break;
    case PacketItemUnit::milliAmpere:
        text = fmt::format("{:.1f} mA", v);
        break;
    case PacketItemUnit::celcius:
        text = fmt::format("{:.1f} °C", v);
        break;
    // Without a unit no value is written, so the text is empty or holds only the statistics with
    // their leading space.
    case PacketItemUnit::none:
        break;
    }
    // Index 0 is the mean and index 1 the deviation; a scale of 0.001 turns 1500 and 20 into
    // (1.50±0.02).
    if (statistics && statistics->size() >= 2)
        text += fmt::format(" ({:.2f}±{:.2f}){}", (*statistics)[0] * scale, (*statistics)[1] * scale,
                            HKTrendsPlotData::unitSymbol(channel.unit));
    return text;
}

} // namespace Corvale

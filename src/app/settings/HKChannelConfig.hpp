#pragma once
// The display settings of one housekeeping channel in the trend viewer: its
// key (the housekeeping item's key, also the record's identity), label, line
// colour and plot range. The settings keep one dictionary per instrument from
// channel key to the compact JSON text of one record,
// {"key","label","range":{"x0","x1"},"color":{"r","g","b","a"}}; reading
// needs all four members and ignores others.

#include <map>
#include <optional>
#include <span>
#include <string>

#include "DataPlot/PlotRange.hpp"
#include "Support/core/coding/Coding.hpp"
#include "app/project/CodableRGBAColor.hpp"

namespace Corvale {

struct HKChannelConfig {
    std::string key;
    std::string label;
    CodableRGBAColor color;
    DataPlot::PlotRange range;

    // The line colour of every default record: sRGB (154, 206, 235)/255 at alpha 1.
    static const CodableRGBAColor& defaultColor();

    // The record of an item without settings of its own: the item's short
    // name, the default colour, the range 0 to 0.
    static HKChannelConfig makeDefault(std::string key, std::string shortName);

    // The stored JSON text, members in the order key, label, range, color.
    std::string json() const;
    // None for text that is not the JSON of a whole record.
    static std::optional<HKChannelConfig> fromJSON(std::span<const uint8_t> json);

    void encode(Support::Encoder& encoder) const;
    static HKChannelConfig decode(const Support::Decoder& decoder);
    friend bool operator==(const HKChannelConfig&, const HKChannelConfig&) = default;
};

// One instrument's records by channel key.
using HKChannelConfigs = std::map<std::string, HKChannelConfig>;

} // namespace Corvale

/*
 * Builds default channel records and turns records into JSON text and back. json() and fromJSON()
 * run the coders, which work through encode() and decode(); those two must agree on member names,
 * because stored records are read by them.
 */
#include "app/settings/HKChannelConfig.hpp"

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Corvale {

const CodableRGBAColor& HKChannelConfig::defaultColor() {
    // Made once, on the first call, and shared, so the reference stays good for later callers.
    static const CodableRGBAColor color{154.0 / 255.0, 206.0 / 255.0, 235.0 / 255.0, 1.0};
    return color;
}

HKChannelConfig HKChannelConfig::makeDefault(std::string key, std::string shortName) {
    // The initialisers follow the declaration order of the members: key, label, color, range.
    return {std::move(key), std::move(shortName), defaultColor(), DataPlot::PlotRange(0, 0)};
}

std::string HKChannelConfig::json() const { return Support::JSONEncoder().encode(*this); }

std::optional<HKChannelConfig> HKChannelConfig::fromJSON(std::span<const uint8_t> json) {
    // One member that fails to decode throws and drops the whole record, so no half-filled record
    // gets out.
    try {
        return Support::JSONDecoder().decode<HKChannelConfig>(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The range is coded here rather than through the plot library, which the
// application core does not link.
void HKChannelConfig::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("key", key);
    c.encode("label", label);
    auto r = c.nestedKeyedContainer("range");
    r.encode("x0", range.x0);
    r.encode("x1", range.x1);
    c.encode("color", color);
}

HKChannelConfig HKChannelConfig::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    HKChannelConfig config;
    c.decode("key", config.key);
    c.decode("label", config.label);
    const auto r = c.nestedKeyedContainer("range");
    r.decode("x0", config.range.x0);
    r.decode("x1", config.range.x1);
    c.decode("color", config.color);
    return config;
}

} // namespace Corvale

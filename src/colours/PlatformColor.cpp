/*
 * Holds the shared catalogue of colour assets and turns single colours into keyed archives and
 * back. assetColor serves both palette methods: paletteColor passes a missing asset on as nothing,
 * while plotPalette fills the gap from the fallback table. data() writes the components as text,
 * and fromData() checks the archive's root and colour space before parsing that text, with a
 * std::exception on the way ending as a log line and an empty result.
 */
#include "colours/PlatformColor.hpp"

#include <charconv>
#include <map>

#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace Colours {
namespace {

// Row i stands in for plotPaletteAssetNames[i], so both arrays must keep the same order.
constexpr std::array<std::array<int, 3>, 9> paletteFallbacks = {{
    {252, 40, 71}, {255, 174, 66}, {113, 188, 120}, {0, 204, 153}, {119, 221, 231},
    {31, 117, 254}, {93, 118, 203}, {120, 81, 169}, {255, 85, 163},
}};

// The static is built on the first call, so registration does not depend on the order of static
// initialisation. std::less<> lets a string_view be looked up without building a string.
Support::Synchronized<std::map<std::string, PlatformColor, std::less<>>>& assets() {
    static Support::Synchronized<std::map<std::string, PlatformColor, std::less<>>> catalogue;
    return catalogue;
}

// The archive's colour-space codes and the identifier of sRGB among the
// standard colour spaces.
constexpr int64_t calibratedRGBSpace = 1;
constexpr int64_t deviceRGBSpace = 2;
constexpr int64_t sRGBIdentifier = 7;

// to_chars writes the shortest text that reads back as the same double, whatever the locale: red
// 1, green 0.5, blue 0, alpha 1 become "1 0.5 0 1".
std::string componentText(const PlatformColor& color) {
    std::string text;
    char buffer[32];
    for (double v : {color.red, color.green, color.blue, color.alpha}) {
        if (!text.empty()) text += ' ';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    }
    return text;
}

struct UnreadableColor : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns exactly four values, which fromData indexes without a check of its own; "0.2 0.4 0.6"
// gains alpha 1.
std::vector<double> parseComponents(const Support::Data& bytes) {
    auto values = PlatformColor::componentValues(bytes);
    if (!values) throw UnreadableColor("malformed colour components");
    if (values->size() < 3 || values->size() > 4) throw UnreadableColor("expected three or four colour components");
    if (values->size() == 3) values->push_back(1.0);
    return *values;
}

} // namespace

std::array<PlatformColor, 9> PlatformColor::plotPalette() {
    std::array<PlatformColor, 9> palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto& rgb = paletteFallbacks[i];
        palette[i] = assetColor(plotPaletteAssetNames[i])
                         .value_or(sRGB(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0));
    }
    return palette;
}

std::optional<PlatformColor> PlatformColor::paletteColor(int64_t position) {
    // The range is checked before the cast, since position 0 would otherwise wrap to a huge index.
    if (position < 1 || position > 9) return std::nullopt;
    return assetColor(plotPaletteAssetNames[size_t(position - 1)]);
}

std::optional<PlatformColor> PlatformColor::assetColor(std::string_view name) {
    return assets().withLock([&](const auto& map) -> std::optional<PlatformColor> {
        const auto found = map.find(name);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
}

void PlatformColor::setAssetColor(std::string name, PlatformColor color) {
    assets().withLock([&](auto& map) { map.insert_or_assign(std::move(name), color); });
}

void PlatformColor::removeAssetColor(std::string_view name) {
    assets().withLock([&](auto& map) {
        const auto found = map.find(name);
        if (found != map.end()) map.erase(found);
    });
}

std::vector<uint8_t> PlatformColor::data() const {
    Support::KeyedArchiver archiver;
    auto color = archiver.makeObject("NSColor");
    // Both colour spaces are written with code 1; an sRGB colour is told apart only by the extra
    // NSCustomColorSpace object below, which fromData looks for.
    color.encode("NSColorSpace", calibratedRGBSpace);
    std::string text = componentText(*this);
    text.push_back('\0');
    color.encodeBytes("NSRGB", Support::Data(text));
    if (colorSpace == ColorSpace::sRGB) {
        auto space = archiver.makeObject("NSColorSpace");
        space.encode("NSID", sRGBIdentifier);
        color.encodeObject("NSCustomColorSpace", space);
    }
    archiver.setRootObject(color);
    return archiver.encodedData();
}

std::optional<std::vector<double>> PlatformColor::componentValues(std::span<const uint8_t> text) {
    std::vector<double> values;
    const char* p = reinterpret_cast<const char*>(text.data());
    const char* end = p + text.size();
    // Reading goes on to a fifth number so that parseComponents can see a list that is too long
    // and reject it. Empty text gives an empty list, not a failure.
    while (p < end && values.size() < 5) {
        while (p < end && (*p == ' ' || *p == '\0')) ++p;
        // Trailing blanks or the closing NUL end here; from_chars on the empty rest would report
        // an error and reject a good text.
        if (p == end) break;
        double v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc()) return std::nullopt;
        values.push_back(v);
        p = next;
    }
    return values;
}

std::optional<PlatformColor> PlatformColor::fromData(std::optional<std::span<const uint8_t>> bytes) {
    if (!bytes) return std::nullopt;
    try {
        const Support::KeyedUnarchiver archive(*bytes);
        const auto root = archive.rootObject();
        if (root.className() != "NSColor") throw UnreadableColor("the archive's root is not a colour");
        const int64_t space = root.decodeInteger("NSColorSpace");
        if (space != calibratedRGBSpace && space != deviceRGBSpace)
            throw UnreadableColor("unsupported colour space " + std::to_string(space));
        const auto values = parseComponents(root.decodeBytes("NSRGB"));
        // Codes 1 and 2 both start as calibrated RGB, and only a custom space with identifier 7
        // changes the label; the components are never converted.
        PlatformColor color = calibratedRGB(values[0], values[1], values[2], values[3]);
        const auto custom = root.decodeObject("NSCustomColorSpace");
        if (!custom.isNull() && custom.decodeInteger("NSID") == sRGBIdentifier) color.colorSpace = ColorSpace::sRGB;
        return color;
    } catch (const std::exception& error) {
        Support::namedLogger<"colours">()->error("Failed to unarchive NSColor object: {}", error.what());
        return std::nullopt;
    }
}

} // namespace Colours

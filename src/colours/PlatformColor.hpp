#pragma once
// A colour as the drawing layer takes it: four components in a colour space.
// The catalogue (`Color`) turns its cases into these; plots and views turn
// them into QColor. Named colours are sRGB, the custom colour is calibrated
// RGB, and both keep their components unchanged, even outside 0 to 1.
//
// Beside the value this file holds the plot palette (nine colours by asset
// name with sRGB fallbacks), the look-up of colour assets, and the keyed
// archive form of a single colour.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Colours {

struct PlatformColor {
    enum class ColorSpace : uint8_t { sRGB, calibratedRGB };

    ColorSpace colorSpace = ColorSpace::sRGB;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr PlatformColor sRGB(double r, double g, double b, double a) {
        return {ColorSpace::sRGB, r, g, b, a};
    }
    static constexpr PlatformColor calibratedRGB(double r, double g, double b, double a) {
        return {ColorSpace::calibratedRGB, r, g, b, a};
    }
    friend constexpr bool operator==(const PlatformColor&, const PlatformColor&) = default;

    // The nine plot colours in palette order: each palette asset, or its
    // sRGB fallback when the asset catalogue has none of that name.
    static std::array<PlatformColor, 9> plotPalette();
    // The palette asset of position 1 to 9; nothing for other positions or
    // a missing asset (no fallback).
    static std::optional<PlatformColor> paletteColor(int64_t position);
    // The colour asset of that name, or nothing.
    static std::optional<PlatformColor> assetColor(std::string_view name);
    // Adds or replaces a colour asset (the application registers its assets
    // at start-up; the catalogue is empty until then).
    static void setAssetColor(std::string name, PlatformColor color);
    static void removeAssetColor(std::string_view name);

    // The colour as a keyed archive (an NSColor object at the root).
    std::vector<uint8_t> data() const;
    // The colour of a keyed archive; nothing without bytes, and nothing
    // (with the reason logged) for bytes that hold no colour.
    static std::optional<PlatformColor> fromData(std::optional<std::span<const uint8_t>> bytes);
    // The numbers of an archived component text ("r g b a", "w a"), blank or
    // NUL separated and NUL-terminated or not, at most five read; nothing when
    // a number is malformed.
    static std::optional<std::vector<double>> componentValues(std::span<const uint8_t> text);
};

// The asset names of the plot palette, positions 1 to 9.
inline constexpr std::array<std::string_view, 9> plotPaletteAssetNames = {
    "Crayola 1 Scarlet",         "Crayola 2 Yellow-Orange", "Crayola 3 Fern",
    "Crayola 4 Caribbean Green", "Crayola 5 Turquoise Blue", "Crayola 6 Blue III",
    "Crayola 7 Indigo",          "Crayola 8 Royal Purple",  "Crayola 9 Brilliant Rose"};

} // namespace Colours

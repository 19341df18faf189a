#pragma once
// Which effects the application icon view adds: the glow behind the icon in
// dark mode and the three hover reactions. An option set over an unsigned
// 8-bit value; other bits have no effect.

#include <cstdint>

namespace Corvale {

struct AppIconOptions {
    uint8_t rawValue = 1;
    static constexpr uint8_t darkGlow = 1;
    static constexpr uint8_t hoverScale = 2;
    static constexpr uint8_t hoverTilt = 4;
    static constexpr uint8_t hoverShadow = 8;
    // The default of the views: the glow only.
    static constexpr AppIconOptions standard() { return {darkGlow}; }
    constexpr bool contains(uint8_t option) const { return (rawValue & option) == option; }
    constexpr bool hasHover() const { return (rawValue & (hoverScale | hoverTilt | hoverShadow)) != 0; }
};

} // namespace Corvale

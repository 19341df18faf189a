#pragma once
// Which header elements the resource-fetch view shows above its panel: the
// application icon, its name and its version line. An option set over an
// unsigned 8-bit value; the default shows all three, the application none.

#include <cstdint>

namespace Corvale {

struct FetchResourcesWindowOptions {
    uint8_t rawValue = 7;
    static constexpr uint8_t appIcon = 1;
    static constexpr uint8_t appName = 2;
    static constexpr uint8_t appVersion = 4;
    static constexpr FetchResourcesWindowOptions standard() { return {7}; }
    constexpr bool contains(uint8_t option) const { return (rawValue & option) == option; }
};

} // namespace Corvale

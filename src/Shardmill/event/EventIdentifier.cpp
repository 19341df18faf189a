#include "Shardmill/event/EventIdentifier.hpp"

#include <cmath>

namespace Shardmill {

Support::UUID eventIdentifier(int64_t aid, int64_t eventNumber, double instrumentTime) {
    Support::UUID::Bytes b{};
    const uint32_t a = uint32_t(aid);
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(a >> (8 * i));
    const uint16_t n = uint16_t(eventNumber);
    b[4] = uint8_t(n);
    b[5] = uint8_t(n >> 8);
    b[6] = 0x01;
    b[7] = 0x00;
    b[8] = 0xD2;
    b[9] = 0x04;
    // Instrument times are 32-bit seconds plus ticks; anything else has no
    // whole seconds to tell.
    uint64_t seconds = 0;
    if (std::isfinite(instrumentTime) && instrumentTime > 0 && instrumentTime < 1.8e19)
        seconds = uint64_t(instrumentTime);
    for (int i = 0; i < 6; ++i) b[size_t(10 + i)] = uint8_t(seconds >> (8 * i));
    return Support::UUID(b);
}

} // namespace Shardmill

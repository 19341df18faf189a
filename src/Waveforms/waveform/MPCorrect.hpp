#pragma once
// A small correction record kept with event data; its fields are stored here
// and read by the event model.

#include <cstdint>
#include <vector>

namespace Waveforms {

struct MPCorrect {
    std::vector<uint16_t> iMP = std::vector<uint16_t>(4, 0);
    uint16_t mpOffset = 0;
    std::vector<uint8_t> mpReplaced;
};

} // namespace Waveforms

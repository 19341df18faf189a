#pragma once
// A correction record of a spectrum's waveform samples, carried in the
// spectrum's `mpCorrect` list and shared by reference between a spectrum and
// its copies. Never saved: a spectrum read back from a document has none.
// Not the waveform module's value type of the same name.

#include <cstdint>
#include <vector>

namespace Events {

class MPCorrect {
  public:
    std::vector<uint16_t> iMP{0, 0, 0, 0};
    uint16_t mpOffset = 0;
    std::vector<uint8_t> mpReplaced;
};

} // namespace Events

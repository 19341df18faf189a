#pragma once
// The six decoded channels of a Ruma or Tavo event, each with the compression
// ratio of its stored form: the time-of-flight amplitudes of the high-, low-
// and mid-gain ADCs and the three channels of the slow charge ADC (channel 1
// the ion grid; channels 0 and 2 the target on Ruma, the target and the
// velocity grid on Tavo).

#include <cstdint>
#include <vector>

namespace Shardmill {

struct EventSamples {
    std::vector<int32_t> highGainAmplitudes;
    double highGainAmplitudesCompression = 0;
    std::vector<int32_t> lowGainAmplitudes;
    double lowGainAmplitudesCompression = 0;
    std::vector<int32_t> midGainAmplitudes;
    double midGainAmplitudesCompression = 0;
    std::vector<int32_t> lsAdcCh0;
    double lsAdcCh0Compression = 0;
    std::vector<int32_t> lsAdcCh1;
    double lsAdcCh1Compression = 0;
    std::vector<int32_t> lsAdcCh2;
    double lsAdcCh2Compression = 0;
};

} // namespace Shardmill

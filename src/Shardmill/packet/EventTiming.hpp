#pragma once
// The digitiser timing shared by every event of both instrument families. The
// fast (time-of-flight) ADCs sample at 260 MHz with 10 bits, the slow
// (charge) ADCs every 64 fast periods with 12 bits; a block is 512 fast or 8
// slow samples. Waveform times are seconds relative to the trigger.

#include <cstdint>

namespace Shardmill::EventTiming {

inline constexpr double tofSamplingTime = 3.846153846153846e-09;
inline constexpr double csaSamplingTime = 2.4615384615384616e-07;
inline constexpr double blockDuration = 1.9692307692307693e-06;
// The unit of the header's trigger offset: an eighth of a charge sample (32.5 MHz).
inline constexpr double triggerOffsetUnit = 2.4615384615384616e-07 * 0.125;
inline constexpr int64_t tofSamplesPerBlock = 512;
inline constexpr int64_t csaSamplesPerBlock = 8;
inline constexpr uint16_t tofMaximumDN = 1023;
inline constexpr uint16_t csaMaximumDN = 4095;

} // namespace Shardmill::EventTiming

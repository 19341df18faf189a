/*
 * Places a Tavo event's waveforms in time relative to the trigger. Both start times subtract the
 * span of the blocks kept before the trigger, so they go negative when that span is the larger
 * part. What it is subtracted from depends on the FPGA build: `build1` uses the ADC sample delays,
 * other builds the header's trigger offset.
 */
#include "Shardmill/tavo/science/TavoEventHeader.hpp"

#include <algorithm>

#include "Shardmill/packet/EventTiming.hpp"

namespace Shardmill {

double TavoEventHeader::triggerDelay() const {
    int64_t delay = 0;
    switch (triggerId) {
    case TavoTriggerID::hsAdc0i: delay = adc0iSampleDelay; break;
    case TavoTriggerID::hsAdc0q: delay = adc0qSampleDelay; break;
    case TavoTriggerID::hsAdc1q: delay = adc1qSampleDelay; break;
    // When several ADCs triggered, the longest delay counts: 12 and 20 samples give 20.
    case TavoTriggerID::hsAdc0q_hsAdc0i: delay = std::max(adc0qSampleDelay, adc0iSampleDelay); break;
    case TavoTriggerID::hsAdc0i_hsAdc1q: delay = std::max(adc0iSampleDelay, adc1qSampleDelay); break;
    case TavoTriggerID::hsAdc0q_hsAdc1q: delay = std::max(adc0qSampleDelay, adc1qSampleDelay); break;
    case TavoTriggerID::hsAdc0i_hsAdc0q_hsAdc1q:
        delay = std::max({adc0iSampleDelay, adc0qSampleDelay, adc1qSampleDelay});
        break;
    default: delay = 0; break;
    }
    return double(delay) * EventTiming::tofSamplingTime;
}

double TavoEventHeader::tofStartTime() const {
    const double pre = double(hsPreTriggerBlocksNumber) * EventTiming::blockDuration;
    if (fpgaVersion == TavoFPGAVersion::build1) return triggerDelay() - pre;
    return double(triggerOffset) * EventTiming::triggerOffsetUnit - pre;
}

double TavoEventHeader::csaStartTime() const {
    // The charge record has its own count of pre-trigger blocks, but shares the block duration
    // with the time-of-flight record.
    const double pre = double(lsPreTriggerBlocksNumber) * EventTiming::blockDuration;
    // The first build delays the charge record by 480 time-of-flight samples.
    if (fpgaVersion == TavoFPGAVersion::build1) return triggerDelay() - pre - 1.8461538461538462e-06;
    return double(triggerOffset) * EventTiming::triggerOffsetUnit - pre;
}

} // namespace Shardmill

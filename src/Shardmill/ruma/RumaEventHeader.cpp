/*
 * Converts the trigger offset and the pre-trigger block counts to seconds; each waveform starts
 * its own number of blocks before triggerOffsetTime, so 0 blocks gives exactly that time.
 */
#include "Shardmill/ruma/RumaEventHeader.hpp"

#include "Shardmill/packet/EventTiming.hpp"

namespace Shardmill {

double RumaEventHeader::triggerOffsetTime() const {
    return double(triggerOffset) * EventTiming::csaSamplingTime * 0.125;
}

double RumaEventHeader::tofStartTime() const {
    return triggerOffsetTime() - double(hsPreTriggerBlocksNumber) * EventTiming::blockDuration;
}

double RumaEventHeader::csaStartTime() const {
    return triggerOffsetTime() - double(lsPreTriggerBlocksNumber) * EventTiming::blockDuration;
}

} // namespace Shardmill

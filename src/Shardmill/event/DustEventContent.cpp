#include "Shardmill/event/DustEventContent.hpp"

#include <spdlog/spdlog.h>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/packet/EventTiming.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

void DustEventContent::setTofWaveforms(const EventSamples& event, double tofStart) {
    highGainTof = EventWaveform::tofWaveform(event.highGainAmplitudes, tofStart, event.highGainAmplitudesCompression);
    midGainTof = EventWaveform::tofWaveform(event.midGainAmplitudes, tofStart, event.midGainAmplitudesCompression);
    lowGainTof = EventWaveform::tofWaveform(event.lowGainAmplitudes, tofStart, event.lowGainAmplitudesCompression);
}

void DustEventContent::logTiming(std::string_view name, const EventHeaderFields& header, double offset,
                                 size_t chargeSamples) const {
    const auto& log = ShardmillLogger::logger();
    if (!log->should_log(spdlog::level::debug)) return;
    const double block = EventTiming::blockDuration * 1e6;
    const int64_t hsPre = header.hsPreTriggerBlocksNumber, hsPost = header.hsPostTriggerBlocksNumber;
    const int64_t lsPre = header.lsPreTriggerBlocksNumber, lsPost = header.lsPostTriggerBlocksNumber;
    log->debug("{}Event.init(from:).{} TOF pre: {}µs post: {}µs oofset: {}µs", name, __LINE__, double(hsPre) * block,
               double(hsPost) * block, offset * 1e6);
    log->debug("{}Event.init(from:).{} TOF  #pre: {}  #post: {}  #samples: {}", name, __LINE__, hsPre * 512,
               hsPost * 512, (hsPre + hsPost) * 512);
    log->debug("{}RawData.init(from:).{} CSA pre: {}µs post: {}µs", name, __LINE__, double(lsPre) * block,
               double(lsPost) * block);
    log->debug("{}RawData.init(from:).{} CSA  #pre: {}  #post: {}  #samples: {} lsAdcCh0: {}", name, __LINE__,
               lsPre * 8, lsPost * 8, (lsPre + lsPost) * 8, chargeSamples);
}

void DustEventContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("eventCount", eventCount);
    c.encode("instrument", instrument);
    c.encode("uuid", uuid);
    c.encode("aid", aid);
    c.encode("eventNumber", eventNumber);
    c.encode("instrumentTime", instrumentTime);
    c.encode("instrumentValues", instrumentValues);
    encodeAfterReadings(c);
    c.encode("lowGainTof", lowGainTof);
    c.encode("midGainTof", midGainTof);
    c.encode("highGainTof", highGainTof);
    c.encode("qiWaveform", qiWaveform);
    encodeChargeWaveforms(c);
    c.encodeOrNil("targetVoltage", targetVoltage);
    c.encodeOrNil("multiplierVoltage", multiplierVoltage);
    c.encodeOrNil("reflectronVoltage", reflectronVoltage);
    c.encode("polarityIsPositive", polarityIsPositive);
    c.encode("issues", issues);
}

} // namespace Shardmill

#include "Shardmill/event/TavoEventContent.hpp"

#include <spdlog/spdlog.h>

#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/EventTiming.hpp"
#include "Shardmill/packet/ShardmillLogger.hpp"
#include "Shardmill/event/TavoEvent.hpp"
#include "Support/core/Coding.hpp"

namespace Shardmill {

TavoEventContent::TavoEventContent(const TavoEvent& event) {
    instrument = InstrumentType::tavo;
    if (event.isComplete && !event.header) throw ShardmillError::missingEventHeader(InstrumentType::tavo);

    isComplete = event.isComplete;
    eventCount = event.eventCount;
    aid = event.aid;
    instrumentTime = event.instrumentTime();
    instrumentValues.push_back(instrumentValue(event.fswVersion));
    instrumentValues.push_back(aidInstrumentValue(aid));
    if (event.header)
        for (auto& value : event.header->instrumentValues()) instrumentValues.push_back(std::move(value));
    packetIDs = event.packetIDs();
    eventNumber = event.header ? event.header->eventNumber : event.packetEventNumber;
    if (event.header) {
        targetVoltage = event.header->targetVoltageValue().doubleValue;
        multiplierVoltage = event.header->detectorVoltageValue().doubleValue;
        reflectronVoltage = event.header->reflectronVoltageValue().doubleValue;
    } else {
        targetVoltage = multiplierVoltage = reflectronVoltage = 0.0;
    }
    polarityIsPositive = event.polarityIsPositive;
    issues = event.issues;
    uuid = eventIdentifier(aid, eventNumber, instrumentTime);

    // Without a header there is no time axis: the waveforms stay empty.
    if (!event.header) return;
    const TavoEventHeader& header = *event.header;

    const double tofStart = header.tofStartTime();
    highGainTof = EventWaveform::tofWaveform(event.highGainAmplitudes, tofStart, event.highGainAmplitudesCompression);
    midGainTof = EventWaveform::tofWaveform(event.midGainAmplitudes, tofStart, event.midGainAmplitudesCompression);
    lowGainTof = EventWaveform::tofWaveform(event.lowGainAmplitudes, tofStart, event.lowGainAmplitudesCompression);
    const double csaStart = header.csaStartTime();
    qtWaveform = EventWaveform::csaWaveform(event.lsAdcCh0, polarityIsPositive, csaStart, event.lsAdcCh0Compression);
    qiWaveform = EventWaveform::csaWaveform(event.lsAdcCh1, !polarityIsPositive, csaStart, event.lsAdcCh1Compression);
    qvWaveform = EventWaveform::csaWaveform(event.lsAdcCh2, true, csaStart, event.lsAdcCh2Compression);

    const auto& log = ShardmillLogger::logger();
    if (log->should_log(spdlog::level::debug)) {
        const double block = EventTiming::blockDuration * 1e6;
        const int64_t hsPre = header.hsPreTriggerBlocksNumber, hsPost = header.hsPostTriggerBlocksNumber;
        const int64_t lsPre = header.lsPreTriggerBlocksNumber, lsPost = header.lsPostTriggerBlocksNumber;
        const double offset = header.fpgaVersion == TavoFPGAVersion::build1
                                  ? header.triggerDelay()
                                  : double(header.triggerOffset) * EventTiming::triggerOffsetUnit;
        log->debug("TavoEvent.init(from:).{} TOF pre: {}µs post: {}µs oofset: {}µs", __LINE__, double(hsPre) * block,
                   double(hsPost) * block, offset * 1e6);
        log->debug("TavoEvent.init(from:).{} TOF  #pre: {}  #post: {}  #samples: {}", __LINE__, hsPre * 512,
                   hsPost * 512, (hsPre + hsPost) * 512);
        log->debug("TavoRawData.init(from:).{} CSA pre: {}µs post: {}µs", __LINE__, double(lsPre) * block,
                   double(lsPost) * block);
        log->debug("TavoRawData.init(from:).{} CSA  #pre: {}  #post: {}  #samples: {} lsAdcCh0: {}", __LINE__,
                   lsPre * 8, lsPost * 8, (lsPre + lsPost) * 8, event.lsAdcCh0.size());
    }
}

const std::array<std::pair<std::string_view, int64_t>, 19>& TavoEventContent::codingKeys() {
    static const std::array<std::pair<std::string_view, int64_t>, 19> keys{{
        {"instrument", 0}, {"uuid", 1}, {"aid", 17}, {"eventNumber", 2}, {"instrumentTime", 3},
        {"instrumentValues", 4}, {"isComplete", 19}, {"lowGainTof", 5}, {"midGainTof", 6}, {"highGainTof", 7},
        {"qiWaveform", 8}, {"qtWaveform", 9}, {"qvWaveform", 10}, {"targetVoltage", 11}, {"multiplierVoltage", 12},
        {"reflectronVoltage", 14}, {"polarityIsPositive", 15}, {"issues", 16}, {"eventCount", 18},
    }};
    return keys;
}

std::optional<std::string_view> TavoEventContent::codingKey(int64_t intValue) {
    for (const auto& [name, value] : codingKeys())
        if (value == intValue) return name;
    return std::nullopt;
}

void TavoEventContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("eventCount", eventCount);
    c.encode("instrument", instrument);
    c.encode("uuid", uuid);
    c.encode("aid", aid);
    c.encode("eventNumber", eventNumber);
    c.encode("instrumentTime", instrumentTime);
    c.encode("instrumentValues", instrumentValues);
    c.encode("isComplete", isComplete);
    c.encode("lowGainTof", lowGainTof);
    c.encode("midGainTof", midGainTof);
    c.encode("highGainTof", highGainTof);
    c.encode("qiWaveform", qiWaveform);
    c.encode("qtWaveform", qtWaveform);
    c.encode("qvWaveform", qvWaveform);
    c.encodeOrNil("targetVoltage", targetVoltage);
    c.encodeOrNil("multiplierVoltage", multiplierVoltage);
    c.encodeOrNil("reflectronVoltage", reflectronVoltage);
    c.encode("polarityIsPositive", polarityIsPositive);
    c.encode("issues", issues);
}

} // namespace Shardmill

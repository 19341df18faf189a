#include "Shardmill/event/RumaEventContent.hpp"

#include <spdlog/spdlog.h>

#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/EventTiming.hpp"
#include "Shardmill/event/RumaEvent.hpp"
#include "Shardmill/packet/ShardmillLogger.hpp"
#include "Support/core/Coding.hpp"

namespace Shardmill {

RumaEventContent::RumaEventContent(const RumaEvent& event) {
    instrument = InstrumentType::ruma;
    if (!event.header) throw ShardmillError::missingEventHeader(InstrumentType::ruma);
    const RumaEventHeader& header = *event.header;

    eventCount = event.eventCount;
    aid = event.aid;
    eventNumber = header.eventNumber;
    instrumentTime = event.instrumentTime();
    packetIDs = event.packetIDs();

    InstrumentValue::InstrumentValue fsw;
    fsw.type = InstrumentValue::InstrumentValueType::state;
    fsw.name = "FSW";
    fsw.stringValue = "FSW version 9";
    fsw.formatter = InstrumentValue::InstrumentValueFormatter::none;
    fsw.rawValue = 9;
    fsw.rawName = "rumaFSW";
    instrumentValues.push_back(std::move(fsw));
    instrumentValues.push_back(event.aidValue());
    for (auto& value : header.instrumentValues()) instrumentValues.push_back(std::move(value));

    targetVoltage = header.targetVoltageValue().doubleValue;
    multiplierVoltage = header.detectorVoltageValue().doubleValue;
    reflectronVoltage = header.reflectronVoltageValue().doubleValue;
    polarityIsPositive = event.polarityIsPositive;
    issues = event.issues;
    uuid = eventIdentifier(aid, eventNumber, instrumentTime);

    const double offset = header.triggerOffsetTime();
    const double tofStart = header.tofStartTime();
    const double csaStart = header.csaStartTime();
    highGainTof = EventWaveform::tofWaveform(event.highGainAmplitudes, tofStart, event.highGainAmplitudesCompression);
    midGainTof = EventWaveform::tofWaveform(event.midGainAmplitudes, tofStart, event.midGainAmplitudesCompression);
    lowGainTof = EventWaveform::tofWaveform(event.lowGainAmplitudes, tofStart, event.lowGainAmplitudesCompression);
    const bool inverted = polarityIsPositive;
    qtHighGainWaveform = EventWaveform::csaWaveform(event.lsAdcCh0, inverted, csaStart, event.lsAdcCh0Compression);
    qtLowGainvWaveform = EventWaveform::csaWaveform(event.lsAdcCh2, inverted, csaStart, event.lsAdcCh2Compression);
    qiWaveform = EventWaveform::csaWaveform(event.lsAdcCh1, inverted, csaStart, event.lsAdcCh1Compression);

    const auto& log = ShardmillLogger::logger();
    if (log->should_log(spdlog::level::debug)) {
        const double block = EventTiming::blockDuration * 1e6;
        const int64_t hsPre = header.hsPreTriggerBlocksNumber, hsPost = header.hsPostTriggerBlocksNumber;
        const int64_t lsPre = header.lsPreTriggerBlocksNumber, lsPost = header.lsPostTriggerBlocksNumber;
        log->debug("RumaEvent.init(from:).{} TOF pre: {}µs post: {}µs oofset: {}µs", __LINE__, double(hsPre) * block,
                   double(hsPost) * block, offset * 1e6);
        log->debug("RumaEvent.init(from:).{} TOF  #pre: {}  #post: {}  #samples: {}", __LINE__, hsPre * 512,
                   hsPost * 512, (hsPre + hsPost) * 512);
        log->debug("RumaRawData.init(from:).{} CSA pre: {}µs post: {}µs", __LINE__, double(lsPre) * block,
                   double(lsPost) * block);
        log->debug("RumaRawData.init(from:).{} CSA  #pre: {}  #post: {}  #samples: {} lsAdcCh0: {}", __LINE__,
                   lsPre * 8, lsPost * 8, (lsPre + lsPost) * 8, event.lsAdcCh0.size());
    }
}

const std::array<std::pair<std::string_view, int64_t>, 18>& RumaEventContent::codingKeys() {
    static const std::array<std::pair<std::string_view, int64_t>, 18> keys{{
        {"instrument", 0}, {"uuid", 1}, {"aid", 17}, {"eventNumber", 2}, {"instrumentTime", 3},
        {"instrumentValues", 4}, {"lowGainTof", 5}, {"midGainTof", 6}, {"highGainTof", 7}, {"qiWaveform", 8},
        {"qtHighGainWaveform", 9}, {"qvLowGainWaveform", 10}, {"targetVoltage", 11}, {"multiplierVoltage", 12},
        {"reflectronVoltage", 14}, {"polarityIsPositive", 15}, {"issues", 16}, {"eventCount", 18},
    }};
    return keys;
}

std::optional<std::string_view> RumaEventContent::codingKey(int64_t intValue) {
    for (const auto& [name, value] : codingKeys())
        if (value == intValue) return name;
    return std::nullopt;
}

void RumaEventContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("eventCount", eventCount);
    c.encode("instrument", instrument);
    c.encode("uuid", uuid);
    c.encode("aid", aid);
    c.encode("eventNumber", eventNumber);
    c.encode("instrumentTime", instrumentTime);
    c.encode("instrumentValues", instrumentValues);
    c.encode("lowGainTof", lowGainTof);
    c.encode("midGainTof", midGainTof);
    c.encode("highGainTof", highGainTof);
    c.encode("qiWaveform", qiWaveform);
    c.encode("qtHighGainWaveform", qtHighGainWaveform);
    c.encode("qvLowGainWaveform", qtLowGainvWaveform);
    c.encodeOrNil("targetVoltage", targetVoltage);
    c.encodeOrNil("multiplierVoltage", multiplierVoltage);
    c.encodeOrNil("reflectronVoltage", reflectronVoltage);
    c.encode("polarityIsPositive", polarityIsPositive);
    c.encode("issues", issues);
}

} // namespace Shardmill

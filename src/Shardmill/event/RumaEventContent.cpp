/*
 * Copies an extracted Ruma event into a record that no longer needs the event. The constructor
 * takes the identity first, then readings and voltages, then the waveforms, since later steps use
 * what earlier ones set. The key table and the charge waveform encoding supply the Ruma part of
 * the coded form.
 */
#include "Shardmill/event/RumaEventContent.hpp"

#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/RumaEvent.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

RumaEventContent::RumaEventContent(const RumaEvent& event) : DustEventContent(InstrumentType::ruma) {
    if (!event.header) throw ShardmillError::missingEventHeader(InstrumentType::ruma);
    const RumaEventHeader& header = *event.header;

    // Must come before the identifier and the charge waveforms, which use the AID, instrument time
    // and polarity set here.
    takeEvent(event);
    eventNumber = header.eventNumber;

    InstrumentValue::InstrumentValue fsw;
    fsw.type = InstrumentValue::InstrumentValueType::state;
    fsw.name = "FSW";
    fsw.stringValue = "FSW version 9";
    fsw.formatter = InstrumentValue::InstrumentValueFormatter::none;
    fsw.rawValue = 9;
    fsw.rawName = "rumaFSW";
    instrumentValues.push_back(std::move(fsw));
    instrumentValues.push_back(event.aidValue());
    // These 42 header readings follow the two added above, giving 44 in a fixed order.
    for (auto& value : header.instrumentValues()) instrumentValues.push_back(std::move(value));

    targetVoltage = header.targetVoltageValue().doubleValue;
    multiplierVoltage = header.detectorVoltageValue().doubleValue;
    reflectronVoltage = header.reflectronVoltageValue().doubleValue;
    // AID 0x12345678, event number 5 and time 100.9 give the bytes 78 56 34 12, 05 00, 01 00 D2
    // 04, 64 00 00 00 00 00.
    uuid = eventIdentifier(aid, eventNumber, instrumentTime);

    setTofWaveforms(event, header.tofStartTime());
    const double csaStart = header.csaStartTime();
    // One flag and one start time serve all three charge channels, so they share polarity and time
    // axis.
    const bool inverted = polarityIsPositive;
    qtHighGainWaveform = EventWaveform::csaWaveform(event.lsAdcCh0, inverted, csaStart, event.lsAdcCh0Compression);
    qtLowGainvWaveform = EventWaveform::csaWaveform(event.lsAdcCh2, inverted, csaStart, event.lsAdcCh2Compression);
    qiWaveform = EventWaveform::csaWaveform(event.lsAdcCh1, inverted, csaStart, event.lsAdcCh1Compression);

    logTiming("Ruma", header, header.triggerOffsetTime(), event.lsAdcCh0.size());
}

// Lookup compares values one by one, so entries need no numeric order: 17 finds "aid", 13 finds
// nothing.
const std::array<std::pair<std::string_view, int64_t>, 18>& RumaEventContent::codingKeys() {
    static const std::array<std::pair<std::string_view, int64_t>, 18> keys{{
        {"instrument", 0}, {"uuid", 1}, {"aid", 17}, {"eventNumber", 2}, {"instrumentTime", 3},
        {"instrumentValues", 4}, {"lowGainTof", 5}, {"midGainTof", 6}, {"highGainTof", 7}, {"qiWaveform", 8},
        {"qtHighGainWaveform", 9}, {"qvLowGainWaveform", 10}, {"targetVoltage", 11}, {"multiplierVoltage", 12},
        {"reflectronVoltage", 14}, {"polarityIsPositive", 15}, {"issues", 16}, {"eventCount", 18},
    }};
    return keys;
}

void RumaEventContent::encodeChargeWaveforms(Support::KeyedEncodingContainer& c) const {
    // These keys must match the strings in `codingKeys()`; nothing links the two at compile time.
    c.encode("qtHighGainWaveform", qtHighGainWaveform);
    c.encode("qvLowGainWaveform", qtLowGainvWaveform);
}

} // namespace Shardmill

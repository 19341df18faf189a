/*
 * Turns an extracted event into the published record and supplies the Tavo parts of its encoding.
 * The constructor takes over the event first, then adds readings, number, voltages and identifier,
 * and builds waveforms only if a header supplies their start times. It expects extraction to have
 * run already, as it reads the sample vectors as they are. The encoding hooks add the fields that
 * this type declares itself.
 */
#include "Shardmill/event/TavoEventContent.hpp"

#include "Shardmill/event/EventIdentifier.hpp"
#include "Shardmill/event/TavoEvent.hpp"
#include "Shardmill/packet/EventTiming.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

TavoEventContent::TavoEventContent(const TavoEvent& event) : DustEventContent(InstrumentType::tavo) {
    if (event.isComplete && !event.header) throw ShardmillError::missingEventHeader(InstrumentType::tavo);

    isComplete = event.isComplete;
    takeEvent(event);
    // Version and AID lead the list and are present even without a header, whose readings follow
    // them.
    instrumentValues.push_back(instrumentValue(event.fswVersion));
    instrumentValues.push_back(aidInstrumentValue(aid));
    if (event.header)
        for (auto& value : event.header->instrumentValues()) instrumentValues.push_back(std::move(value));
    // The header's number wins over the one taken from the packets. It must be set before the
    // identifier below, which is derived from it.
    eventNumber = event.header ? event.header->eventNumber : event.packetEventNumber;
    if (event.header) {
        targetVoltage = event.header->targetVoltageValue().doubleValue;
        multiplierVoltage = event.header->detectorVoltageValue().doubleValue;
        reflectronVoltage = event.header->reflectronVoltageValue().doubleValue;
    } else {
        // Zero here stands for an absent header, not for a measured voltage.
        targetVoltage = multiplierVoltage = reflectronVoltage = 0.0;
    }
    uuid = eventIdentifier(aid, eventNumber, instrumentTime);

    // Without a header there is no time axis: the waveforms stay empty.
    if (!event.header) return;
    const TavoEventHeader& header = *event.header;

    setTofWaveforms(event, header.tofStartTime());
    const double csaStart = header.csaStartTime();
    // The target uses the event's polarity, the ion grid the opposite one, and the velocity grid
    // is always treated as positive. All three share one start time.
    qtWaveform = EventWaveform::csaWaveform(event.lsAdcCh0, polarityIsPositive, csaStart, event.lsAdcCh0Compression);
    qiWaveform = EventWaveform::csaWaveform(event.lsAdcCh1, !polarityIsPositive, csaStart, event.lsAdcCh1Compression);
    qvWaveform = EventWaveform::csaWaveform(event.lsAdcCh2, true, csaStart, event.lsAdcCh2Compression);

    // This offset goes only into the timing log; the waveforms above got their start times from
    // the header.
    const double offset = header.fpgaVersion == TavoFPGAVersion::build1
                              ? header.triggerDelay()
                              : double(header.triggerOffset) * EventTiming::triggerOffsetUnit;
    logTiming("Tavo", header, offset, event.lsAdcCh0.size());
}

const std::array<std::pair<std::string_view, int64_t>, 19>& TavoEventContent::codingKeys() {
    // The size must match the number of rows: too many do not compile, while too few would leave
    // blank names with value 0, which already belongs to "instrument".
    static const std::array<std::pair<std::string_view, int64_t>, 19> keys{{
        {"instrument", 0}, {"uuid", 1}, {"aid", 17}, {"eventNumber", 2}, {"instrumentTime", 3},
        {"instrumentValues", 4}, {"isComplete", 19}, {"lowGainTof", 5}, {"midGainTof", 6}, {"highGainTof", 7},
        {"qiWaveform", 8}, {"qtWaveform", 9}, {"qvWaveform", 10}, {"targetVoltage", 11}, {"multiplierVoltage", 12},
        {"reflectronVoltage", 14}, {"polarityIsPositive", 15}, {"issues", 16}, {"eventCount", 18},
    }};
    return keys;
}

void TavoEventContent::encodeAfterReadings(Support::KeyedEncodingContainer& c) const {
    c.encode("isComplete", isComplete);
}

// Only the two waveforms declared in this type are written here; qiWaveform belongs to the base.
void TavoEventContent::encodeChargeWaveforms(Support::KeyedEncodingContainer& c) const {
    c.encode("qtWaveform", qtWaveform);
    c.encode("qvWaveform", qvWaveform);
}

} // namespace Shardmill

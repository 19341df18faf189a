/*
 * Parses header words into typed fields and derives the start times of the waveforms from them.
 * parse fills the shared fields first, because the trigger, mode and build enumerations are
 * converted from their raw values. The start times then depend on the build: build1 uses the
 * sample delay of the ADCs that triggered, while other builds use the trigger offset. Readings for
 * display combine the shared fields with the enumeration texts.
 */
#include "Shardmill/event/TavoEventHeader.hpp"

#include <algorithm>

#include "Shardmill/event/EventTiming.hpp"

namespace Shardmill {

std::optional<TavoEventHeader> TavoEventHeader::parse(std::span<const uint32_t> words) {
    // The length is checked before any field is read, so a short fragment gives no header instead
    // of a partial one.
    if (words.size() < wordCount) return std::nullopt;
    TavoEventHeader header;
    // The cast assigns only the base part; the members declared in this type are filled one by one
    // below.
    static_cast<EventHeaderFields&>(header) = EventHeaderFields::read(words);
    header.rawData.assign(words.begin(), words.end());
    // Four bits always name a trigger, two bits always a mode.
    header.triggerId = *Support::fromRaw<TavoTriggerID>(int64_t(header.triggerIdRaw));
    header.adc0iTriggerMode = *Support::fromRaw<TavoTriggerMode>(int64_t(header.adc0iTriggerModeRaw));
    header.adc0qTriggerMode = *Support::fromRaw<TavoTriggerMode>(int64_t(header.adc0qTriggerModeRaw));
    header.adc1qTriggerMode = *Support::fromRaw<TavoTriggerMode>(int64_t(header.adc1qTriggerModeRaw));
    // An unlisted build is accepted as unknown and therefore timed by the trigger offset, not by
    // the sample delays.
    header.fpgaVersion =
        Support::fromRaw<TavoFPGAVersion>(int64_t(header.fpgaVersionRaw)).value_or(TavoFPGAVersion::unknown);
    return header;
}

// With delays of 3 for ADC 0i and 7 for ADC 1q, a trigger by both gives 7 samples, which are then
// multiplied by the sampling time.
double TavoEventHeader::triggerDelay() const {
    int64_t delay = 0;
    switch (triggerId) {
    case TavoTriggerID::hsAdc0i: delay = adc0iSampleDelay; break;
    case TavoTriggerID::hsAdc0q: delay = adc0qSampleDelay; break;
    case TavoTriggerID::hsAdc1q: delay = adc1qSampleDelay; break;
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

// The samples kept before the trigger move the start back: with a trigger offset of 0 and two such
// blocks, the axis begins at minus two block durations.
double TavoEventHeader::tofStartTime() const {
    const double pre = double(hsPreTriggerBlocksNumber) * EventTiming::blockDuration;
    if (fpgaVersion == TavoFPGAVersion::build1) return triggerDelay() - pre;
    return double(triggerOffset) * EventTiming::triggerOffsetUnit - pre;
}

// Follows tofStartTime but counts the slow blocks. The 480-sample delay is a literal in seconds,
// so changing tofSamplingTime would not alter it.
double TavoEventHeader::csaStartTime() const {
    const double pre = double(lsPreTriggerBlocksNumber) * EventTiming::blockDuration;
    // The first build delays the charge record by 480 time-of-flight samples.
    if (fpgaVersion == TavoFPGAVersion::build1) return triggerDelay() - pre - 1.8461538461538462e-06;
    return double(triggerOffset) * EventTiming::triggerOffsetUnit - pre;
}

std::vector<InstrumentValue::InstrumentValue> TavoEventHeader::instrumentValues() const {
    // The arguments are positional: build text and number, trigger, then the modes of ADC 0i, 0q
    // and 1q.
    return readings({Support::text(fpgaVersion), Support::rawValue(fpgaVersion), Support::text(triggerId),
                     Support::text(adc0iTriggerMode), Support::text(adc0qTriggerMode),
                     Support::text(adc1qTriggerMode)});
}

// Only the raw trigger is set on otherwise default fields, so the reading can be made without a
// parsed header.
InstrumentValue::InstrumentValue instrumentValue(TavoTriggerID triggerId) {
    EventHeaderFields fields;
    fields.triggerIdRaw = uint32_t(Support::rawValue(triggerId));
    return fields.triggerIdReading(Support::text(triggerId));
}

InstrumentValue::InstrumentValue instrumentValue(TavoFPGAVersion fpgaVersion) {
    return EventHeaderFields().fpgaReading(Support::text(fpgaVersion), Support::rawValue(fpgaVersion));
}

} // namespace Shardmill

/*
 * Decodes the header words of a Ruma event and derives the start times of its waveforms. `parse()`
 * reads the common fields first, then translates their raw numbers into Ruma enumerations. The
 * time methods work in seconds from the trigger, and the readings combine common fields with Ruma
 * texts.
 */
#include "Shardmill/event/RumaEventHeader.hpp"

#include "Shardmill/event/EventTiming.hpp"

namespace Shardmill {

std::optional<RumaEventHeader> RumaEventHeader::parse(std::span<const uint32_t> words) {
    if (words.size() < wordCount) return std::nullopt;
    RumaEventHeader header;
    static_cast<EventHeaderFields&>(header) = EventHeaderFields::read(words);
    header.rawData.assign(words.begin(), words.end());
    // The dereference has no fallback, so the enumeration table must name every value the raw
    // field can hold.
    header.triggerId = *Support::fromRaw<RumaTriggerID>(int64_t(header.triggerIdRaw));
    // The mode table covers 0 to 3, all that a 2-bit field can express.
    header.adc0iTriggerMode = *Support::fromRaw<RumaTriggerMode>(int64_t(header.adc0iTriggerModeRaw));
    header.adc0qTriggerMode = *Support::fromRaw<RumaTriggerMode>(int64_t(header.adc0qTriggerModeRaw));
    header.adc1qTriggerMode = *Support::fromRaw<RumaTriggerMode>(int64_t(header.adc1qTriggerModeRaw));
    // Unlike the fields above, an unlisted FPGA build is accepted and becomes `unknown`.
    header.fpgaVersion =
        Support::fromRaw<RumaFPGAVersion>(int64_t(header.fpgaVersionRaw)).value_or(RumaFPGAVersion::unknown);
    return header;
}

double RumaEventHeader::triggerOffsetTime() const {
    // The offset counts eighths of a charge sampling interval: 12 means 1.5 intervals.
    return double(triggerOffset) * EventTiming::csaSamplingTime * 0.125;
}

double RumaEventHeader::tofStartTime() const {
    // Pre-trigger blocks move the start back: offset 0 with 2 blocks starts at minus two block
    // durations.
    return triggerOffsetTime() - double(hsPreTriggerBlocksNumber) * EventTiming::blockDuration;
}

double RumaEventHeader::csaStartTime() const {
    return triggerOffsetTime() - double(lsPreTriggerBlocksNumber) * EventTiming::blockDuration;
}

std::vector<InstrumentValue::InstrumentValue> RumaEventHeader::instrumentValues() const {
    return readings({Support::text(fpgaVersion), Support::rawValue(fpgaVersion), Support::text(triggerId),
                     Support::text(adc0iTriggerMode), Support::text(adc0qTriggerMode),
                     Support::text(adc1qTriggerMode)});
}

InstrumentValue::InstrumentValue instrumentValue(RumaTriggerID triggerId) {
    // A blank set of fields with only the raw identifier filled in is enough to build this reading
    // without a parsed header.
    EventHeaderFields fields;
    fields.triggerIdRaw = uint32_t(Support::rawValue(triggerId));
    return fields.triggerIdReading(Support::text(triggerId));
}

InstrumentValue::InstrumentValue instrumentValue(RumaFPGAVersion fpgaVersion) {
    return EventHeaderFields().fpgaReading(Support::text(fpgaVersion), Support::rawValue(fpgaVersion));
}

} // namespace Shardmill

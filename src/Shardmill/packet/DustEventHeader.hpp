#pragma once
// What the decoded event headers of Ruma and Tavo share, written once: the
// header words as passed in, the trigger identifier and the three trigger
// modes as the instrument's own enumerations (`EventTrigger`), the FPGA build,
// the parse of the 64 header words and the readings for display.
// `RumaEventHeader` and `TavoEventHeader` add their own time axes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/packet/EventHeaderFields.hpp"
#include "Shardmill/packet/EventTrigger.hpp"

namespace Shardmill {

template <typename Header, InstrumentType Instrument, typename FPGAVersion>
struct DustEventHeader : EventHeaderFields {
    using TriggerID = typename EventTrigger<Instrument>::ID;
    using TriggerMode = typename EventTrigger<Instrument>::Mode;

    // The words as passed in, all of them.
    std::vector<uint32_t> rawData;
    TriggerID triggerId = TriggerID::undefined;
    TriggerMode adc0iTriggerMode = TriggerMode::disabled;
    TriggerMode adc0qTriggerMode = TriggerMode::disabled;
    TriggerMode adc1qTriggerMode = TriggerMode::disabled;
    FPGAVersion fpgaVersion = FPGAVersion::unknown;

    // The header of the words (each already in big-endian reading); none with
    // fewer than 64 words. Words beyond 64 are kept in `rawData` only.
    static std::optional<Header> parse(std::span<const uint32_t> words) {
        if (words.size() < wordCount) return std::nullopt;
        Header header;
        static_cast<EventHeaderFields&>(header) = EventHeaderFields::read(words);
        header.rawData.assign(words.begin(), words.end());
        // Four bits always name a trigger, two bits always a mode.
        header.triggerId = *Support::fromRaw<TriggerID>(int64_t(header.triggerIdRaw));
        header.adc0iTriggerMode = *Support::fromRaw<TriggerMode>(int64_t(header.adc0iTriggerModeRaw));
        header.adc0qTriggerMode = *Support::fromRaw<TriggerMode>(int64_t(header.adc0qTriggerModeRaw));
        header.adc1qTriggerMode = *Support::fromRaw<TriggerMode>(int64_t(header.adc1qTriggerModeRaw));
        header.fpgaVersion =
            Support::fromRaw<FPGAVersion>(int64_t(header.fpgaVersionRaw)).value_or(FPGAVersion::unknown);
        return header;
    }

    // The 42 readings for display, in their fixed order.
    std::vector<InstrumentValue::InstrumentValue> instrumentValues() const {
        return readings({Support::text(fpgaVersion), Support::rawValue(fpgaVersion), Support::text(triggerId),
                         Support::text(adc0iTriggerMode), Support::text(adc0qTriggerMode),
                         Support::text(adc1qTriggerMode)});
    }
    // The "Target Voltage", "Detector Voltage" and "Reflectron Voltage" readings.
    InstrumentValue::InstrumentValue targetVoltageValue() const { return targetVoltageReading(); }
    InstrumentValue::InstrumentValue detectorVoltageValue() const { return detectorVoltageReading(); }
    InstrumentValue::InstrumentValue reflectronVoltageValue() const { return reflectronVoltageReading(); }

    // The "Trigger ID" reading of a trigger identifier.
    static InstrumentValue::InstrumentValue triggerIdValue(TriggerID triggerId) {
        EventHeaderFields fields;
        fields.triggerIdRaw = uint32_t(Support::rawValue(triggerId));
        return fields.triggerIdReading(Support::text(triggerId));
    }
    // The "FPGA" reading of an FPGA build.
    static InstrumentValue::InstrumentValue fpgaValue(FPGAVersion fpgaVersion) {
        return EventHeaderFields().fpgaReading(Support::text(fpgaVersion), Support::rawValue(fpgaVersion));
    }
};

} // namespace Shardmill

#pragma once
// The numeric fields of the 64-word event header fragment that Tavo and Ruma
// instruments write ahead of an event's waveforms: timing, trigger set-up,
// block counts, extreme samples, delays and the housekeeping ADC snapshot.
// Both instruments lay the words out alike; `TavoEventHeader` and
// `RumaEventHeader` add their own trigger and FPGA enumerations.
//
// Word i is bytes 4i to 4i+3 of the fragment read big-endian; bit 0 is the
// least significant bit of a word. Words 13-16 and 45-62 are not interpreted.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"

namespace Shardmill {

struct EventHeaderFields {
    // Number of words in a complete header.
    static constexpr size_t wordCount = 64;

    int64_t packetLength = 0;  // whole event record in 32-bit words, header included
    int64_t timestamp = 0;     // bits 16-47 seconds, bits 0-15 ticks of 20 µs
    int64_t eventNumber = 0;
    int64_t triggerOffset = 0; // eighths of a charge sample (32.5 MHz)
    int64_t lsPostTriggerBlocksNumber = 1;
    int64_t lsPreTriggerBlocksNumber = 1;
    int64_t hsPostTriggerBlocksNumber = 1;
    int64_t hsPreTriggerBlocksNumber = 1;
    bool lsBlocksError = false;
    bool hsBlocksError = false;
    int64_t deadTimeBlocksBase = 0;
    int64_t deadTimeShift = 0;
    int64_t adc0iTrigLevel = 0, adc0iTrigNmax12 = 0, adc0iTrigNmin12 = 0, adc0iTrigNmax2 = 0,
            adc0iTrigNmin2 = 0, adc0iTrigNmax1 = 0, adc0iTrigNmin1 = 0;
    int64_t adc0qTrigLevel = 0, adc0qTrigNmax12 = 0, adc0qTrigNmin12 = 0, adc0qTrigNmax2 = 0,
            adc0qTrigNmin2 = 0, adc0qTrigNmax1 = 0, adc0qTrigNmin1 = 0;
    int64_t adc1qTrigLevel = 0, adc1qTrigNmax12 = 0, adc1qTrigNmin12 = 0, adc1qTrigNmax2 = 0,
            adc1qTrigNmin2 = 0, adc1qTrigNmax1 = 0, adc1qTrigNmin1 = 0;
    int64_t adc0iMax = 0, adc0qMax = 0, adc1qMax = 0;
    int64_t adc0iMin = 0, adc0qMin = 0, adc1qMin = 0;
    int64_t lsAdc0Max = 0, lsAdc0Min = 0, lsAdc1Max = 0, lsAdc1Min = 0, lsAdc2Max = 0, lsAdc2Min = 0;
    bool trigPol = false;
    bool lsAdcTriggerEnabled = false;
    bool lsAdcCoincidenceEnabled = false;
    int64_t adc1qTriggerFifoDelay = 0, adc0qTriggerFifoDelay = 0, adc0iTriggerFifoDelay = 0;
    int64_t adc1qSampleDelay = 0, adc0qSampleDelay = 0, adc0iSampleDelay = 0;
    int64_t adc1qTransistionCount = 0, adc0qTransistionCount = 0, adc0iTransistionCount = 0;
    int64_t procHkAdcChannel0 = 0, procHkAdcChannel1 = 0, procHkAdcChannel2 = 0, procHkAdcChannel3 = 0,
            procHkAdcChannel4 = 0, procHkAdcChannel5 = 0, procHkAdcChannel6 = 0, procHkAdcChannel7 = 0;
    bool hvpsPolarityStatus = false;
    int64_t hvpsHkAdcChannel0 = 0, hvpsHkAdcChannel1 = 0, hvpsHkAdcChannel2 = 0, hvpsHkAdcChannel3 = 0,
            hvpsHkAdcChannel4 = 0, hvpsHkAdcChannel5 = 0, hvpsHkAdcChannel6 = 0, hvpsHkAdcChannel7 = 0;
    int64_t lvpsHkAdc0Channel0 = 0, lvpsHkAdc0Channel1 = 0, lvpsHkAdc0Channel2 = 0, lvpsHkAdc0Channel3 = 0,
            lvpsHkAdc0Channel4 = 0, lvpsHkAdc0Channel5 = 0, lvpsHkAdc0Channel6 = 0, lvpsHkAdc0Channel7 = 0;
    int64_t lvpsHkAdc1Channel0 = 0, lvpsHkAdc1Channel1 = 0, lvpsHkAdc1Channel2 = 0, lvpsHkAdc1Channel3 = 0,
            lvpsHkAdc1Channel4 = 0, lvpsHkAdc1Channel5 = 0, lvpsHkAdc1Channel6 = 0, lvpsHkAdc1Channel7 = 0;
    int64_t lvpsHkAdc2Channel0 = 0, lvpsHkAdc2Channel1 = 0, lvpsHkAdc2Channel2 = 0, lvpsHkAdc2Channel3 = 0,
            lvpsHkAdc2Channel4 = 0, lvpsHkAdc2Channel5 = 0, lvpsHkAdc2Channel6 = 0, lvpsHkAdc2Channel7 = 0;
    int64_t lsadcTrigLevel = 0;
    int64_t lsadcTrigMin = 0;

    // Raw 4-bit trigger identifier (word 3, bits 16-19), 2-bit trigger modes
    // (word 12) and the FPGA build word (word 63), for the instrument's own
    // enumerations.
    uint32_t triggerIdRaw = 0;
    uint32_t adc0iTriggerModeRaw = 0, adc0qTriggerModeRaw = 0, adc1qTriggerModeRaw = 0;
    uint32_t fpgaVersionRaw = 0;

    // Reads the fields from the first 64 words; `words` must hold at least 64.
    static EventHeaderFields read(std::span<const uint32_t> words);

    // The instrument time in seconds: bits 16-47 of the timestamp plus bits
    // 0-15 in units of 20 µs.
    double instrumentTime() const;

    // The texts and raw values of the instrument's own enumerations, for the readings.
    struct EnumerationTexts {
        std::string_view fpgaVersion;
        int64_t fpgaVersionRaw;
        std::string_view triggerId;
        std::string_view adc0iTriggerMode;
        std::string_view adc0qTriggerMode;
        std::string_view adc1qTriggerMode;
    };
    // The 42 readings for display, in their fixed order: FPGA, event number,
    // trigger, the three trigger modes and levels, block counts, block
    // errors, instrument time and the high- and low-voltage supply readings
    // in volts and amperes.
    std::vector<InstrumentValue::InstrumentValue> readings(const EnumerationTexts& texts) const;
    InstrumentValue::InstrumentValue fpgaReading(std::string_view text, int64_t raw) const;
    InstrumentValue::InstrumentValue triggerIdReading(std::string_view text) const;
    InstrumentValue::InstrumentValue targetVoltageReading() const;
    InstrumentValue::InstrumentValue detectorVoltageReading() const;
    InstrumentValue::InstrumentValue reflectronVoltageReading() const;
};

} // namespace Shardmill

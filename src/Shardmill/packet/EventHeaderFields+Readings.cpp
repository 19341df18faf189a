/*
 * Turns the raw counts of an event header into named readings for display, each carrying the
 * scaled or textual value together with the raw number it came from. Small builders in the unnamed
 * namespace fill one reading per kind. The single-reading methods use them, and readings()
 * combines both into the full ordered list. Conversion is linear and happens here alone, so the
 * header fields stay raw counts. Enumeration texts come from the caller, because the fields hold
 * just the numbers behind them.
 */
#include "Shardmill/packet/EventHeaderFields.hpp"

#include <string>

namespace Shardmill {

namespace {

using InstrumentValue::InstrumentValueFormatter;
using InstrumentValue::InstrumentValueType;
using Reading = InstrumentValue::InstrumentValue;

// Volts per count of the high-voltage housekeeping channels. These counts have 12 bits, so 1000
// reads 1465.2 V and the largest, 4095, about 6000 V.
constexpr double highVoltageFactor = 1.4652;
constexpr double sensorCurrentFactor = 7.326000000000001e-08;  // 1.4652 × 5e-8
// Maps the 10-bit trigger level 0 to 1023 onto 0 to 1, so a level of 512 reads about 0.5005.
constexpr double triggerLevelFactor = 0.0009775171065493646;  // 1 / 1023
// Volts per count: 2048 gives about 3.30 V and 4095 about 6.6 V.
constexpr double lowVoltageFactor = 0.001611722;
// A slope that is meaningful only together with the offset of -33 V applied in readings().
constexpr double negativeVoltageFactor = 0.008864469;

// Builds a reading whose value is a text. The text is copied into the reading, so the view passed
// in need not outlive the call.
Reading state(std::string name, std::string_view text, int64_t raw, std::string rawName) {
    Reading r;
    r.type = InstrumentValueType::state;
    r.name = std::move(name);
    r.stringValue = std::string(text);
    r.formatter = InstrumentValueFormatter::none;
    r.rawValue = raw;
    r.rawName = std::move(rawName);
    return r;
}

// Builds a reading for a plain number: the number goes into rawValue, and no text, flag or scaled
// value is set.
Reading parameter(std::string name, int64_t raw, std::string rawName) {
    Reading r;
    r.type = InstrumentValueType::parameter;
    r.name = std::move(name);
    r.formatter = InstrumentValueFormatter::none;
    r.rawValue = raw;
    r.rawName = std::move(rawName);
    return r;
}

Reading flag(std::string name, bool value, std::string rawName) {
    Reading r;
    r.type = InstrumentValueType::flag;
    r.name = std::move(name);
    r.boolValue = value;
    r.formatter = InstrumentValueFormatter::none;
    r.rawValue = value ? 1 : 0;
    r.rawName = std::move(rawName);
    return r;
}

// Shared builder for scaled quantities. The caller does the scaling and passes the unscaled count
// as raw, so both travel in one reading and must come from the same field.
Reading measured(InstrumentValueType type, std::string name, double value, InstrumentValueFormatter formatter,
                 int64_t raw, std::string rawName) {
    Reading r;
    r.type = type;
    r.name = std::move(name);
    r.doubleValue = value;
    r.formatter = formatter;
    r.rawValue = raw;
    r.rawName = std::move(rawName);
    return r;
}

Reading voltage(std::string name, double value, InstrumentValueFormatter formatter, int64_t raw, std::string rawName) {
    return measured(InstrumentValueType::voltage, std::move(name), value, formatter, raw, std::move(rawName));
}

Reading current(std::string name, double value, InstrumentValueFormatter formatter, int64_t raw, std::string rawName) {
    return measured(InstrumentValueType::current, std::move(name), value, formatter, raw, std::move(rawName));
}

} // namespace

// The raw number comes from the caller, not from fpgaVersionRaw. DustEventHeader passes the value
// of its enumeration, so a build it doesn't recognise is shown with the number of `unknown`, not
// with the header word.
Reading EventHeaderFields::fpgaReading(std::string_view text, int64_t raw) const {
    return state("FPGA", text, raw, "fpgaVersion");
}

// Unlike fpgaReading, takes the number from the field, so triggerIdRaw must be set first.
// DustEventHeader::triggerIdValue does so on an otherwise default set of fields.
Reading EventHeaderFields::triggerIdReading(std::string_view text) const {
    return state("Trigger ID", text, int64_t(triggerIdRaw), "triggerId");
}

// One definition serves both the full list and DustEventHeader::targetVoltageValue, so the two
// agree. The same holds for the detector and reflectron readings.
Reading EventHeaderFields::targetVoltageReading() const {
    return voltage("Target Voltage", double(hvpsHkAdcChannel2) * highVoltageFactor,
                   InstrumentValueFormatter::highVoltage, hvpsHkAdcChannel2, "HVPSTARGETVOLT");
}

Reading EventHeaderFields::detectorVoltageReading() const {
    return voltage("Detector Voltage", double(hvpsHkAdcChannel0) * highVoltageFactor,
                   InstrumentValueFormatter::highVoltage, hvpsHkAdcChannel0, "HVPSDETVOLT");
}

Reading EventHeaderFields::reflectronVoltageReading() const {
    return voltage("Reflectron Voltage", double(hvpsHkAdcChannel3) * highVoltageFactor,
                   InstrumentValueFormatter::highVoltage, hvpsHkAdcChannel3, "HVPSREFLCTVOLT");
}

// The order of the push_back calls is the display order, and it follows neither word nor channel
// numbers. The views in `t` have to live only until the call returns, since their texts are
// copied.
std::vector<Reading> EventHeaderFields::readings(const EnumerationTexts& t) const {
    using F = InstrumentValueFormatter;
    const auto hv = [](int64_t count) { return double(count) * highVoltageFactor; };
    // Also scales the +2.5V and +3.3V currents below, so a change to this factor moves those
    // readings as well as the voltages.
    const auto lv = [](int64_t count) { return double(count) * lowVoltageFactor; };
    // Maps counts to a range that reaches below zero: 0 counts give -33 V, 3441 about -2.5 V and
    // 4095 about +3.3 V. A small count therefore means a strongly negative voltage, not one near
    // zero.
    const auto negative = [](int64_t count) { return double(count) * negativeVoltageFactor - 33.0; };
    const uint64_t time = uint64_t(timestamp);

    std::vector<Reading> r;
    r.reserve(42);
    r.push_back(fpgaReading(t.fpgaVersion, t.fpgaVersionRaw));
    r.push_back(parameter("Event Number", eventNumber, "eventNumber"));
    r.push_back(triggerIdReading(t.triggerId));
    // High, mid and low stand for adc0i, adc1q and adc0q in that order, so adc1q comes before
    // adc0q here, unlike in the header words.
    r.push_back(state("MP H Triggr Mode", t.adc0iTriggerMode, int64_t(adc0iTriggerModeRaw), "adc0iTriggerMode"));
    // The three trigger levels share one raw name, so rawName can't serve as a unique key for the
    // list.
    r.push_back(voltage("MP High Trigger Level", double(adc0iTrigLevel) * triggerLevelFactor, F::lowVoltage,
                        adc0iTrigLevel, "NOT DEFINED"));
    r.push_back(state("MP M Triggr Mode", t.adc1qTriggerMode, int64_t(adc1qTriggerModeRaw), "adc1qTriggerMode"));
    r.push_back(voltage("MP Mid Trigger Level", double(adc1qTrigLevel) * triggerLevelFactor, F::lowVoltage,
                        adc1qTrigLevel, "NOT DEFINED"));
    r.push_back(state("MP L Triggr Mode", t.adc0qTriggerMode, int64_t(adc0qTriggerModeRaw), "adc0qTriggerMode"));
    r.push_back(voltage("MP Low Trigger Level", double(adc0qTrigLevel) * triggerLevelFactor, F::lowVoltage,
                        adc0qTrigLevel, "NOT DEFINED"));
    // The hs block counts appear under MP and the ls counts under CSA. They already include the
    // one that read() adds.
    r.push_back(parameter("MP Pre-Trigger Blocks", hsPreTriggerBlocksNumber, "hsPreTriggerBlocksNumber"));
    r.push_back(parameter("MP Post-Trigger Blocks", hsPostTriggerBlocksNumber, "hsPostTriggerBlocksNumber"));
    r.push_back(parameter("CSA Pre-Trigger Blocks", lsPreTriggerBlocksNumber, "lsPreTriggerBlocksNumber"));
    r.push_back(parameter("CSA Post-Trigger Blocks", lsPostTriggerBlocksNumber, "lsPostTriggerBlocksNumber"));
    r.push_back(flag("CSA Block Error", lsBlocksError, "lsBlocksError"));
    r.push_back(flag("TOF Block Error", hsBlocksError, "hsBlocksError"));
    // Same formula as instrumentTime(), so the two must change together. The low 16 bits count 20
    // µs ticks and the next 32 are seconds: a timestamp of 0x561A8 has 5 seconds and 25000 ticks,
    // which reads 5.5 s. The raw value keeps the whole timestamp, including the top 16 bits that
    // the formula drops.
    r.push_back(measured(InstrumentValueType::timeInterval, "Instrument Time",
                         double(time & 0xFFFF) * 2e-5 + double((time >> 16) & 0xFFFFFFFF), F::timeInterval, timestamp,
                         "timestamp"));
    r.push_back(detectorVoltageReading());
    r.push_back(current("Detector Current", double(hvpsHkAdcChannel5) * sensorCurrentFactor, F::microAmpere,
                        hvpsHkAdcChannel5, "HVPSDETCURR"));
    r.push_back(targetVoltageReading());
    r.push_back(reflectronVoltageReading());
    r.push_back(voltage("Rejection Grid Voltage", hv(hvpsHkAdcChannel4), F::highVoltage, hvpsHkAdcChannel4,
                        "HVPSREJCTNVOLT"));
    r.push_back(voltage("Sensor Voltage", hv(hvpsHkAdcChannel1), F::highVoltage, hvpsHkAdcChannel1, "HVPSSENSVOLT"));
    r.push_back(current("+Sensor Current", double(hvpsHkAdcChannel6) * sensorCurrentFactor, F::microAmpere,
                        hvpsHkAdcChannel6, "HVPSSENSPCURR"));
    r.push_back(current("-Sensor Current", double(hvpsHkAdcChannel7) * sensorCurrentFactor, F::microAmpere,
                        hvpsHkAdcChannel7, "HVPSSENSNCURR"));
    r.push_back(voltage("+3.3V HK Ref. Voltage", lv(lvpsHkAdc0Channel0), F::lowVoltage, lvpsHkAdc0Channel0,
                        "LVPS3V3REFHKVOLT"));
    r.push_back(voltage("+3.3V OP Ref. Voltage", lv(lvpsHkAdc0Channel1), F::lowVoltage, lvpsHkAdc0Channel1,
                        "LVPS3V3REFOPVOLT"));
    r.push_back(voltage("+2.5V Voltage", lv(lvpsHkAdc2Channel5), F::lowVoltage, lvpsHkAdc2Channel5, "LVPSP2V5VOLT"));
    r.push_back(current("+2.5V Current", lv(lvpsHkAdc1Channel6), F::ampere, lvpsHkAdc1Channel6, "LVPSP2V5CURR"));
    r.push_back(voltage("-2.5V Voltage", negative(lvpsHkAdc2Channel6), F::lowVoltage, lvpsHkAdc2Channel6,
                        "LVPSN2V5VOLT"));
    r.push_back(current("-2.5V Current", double(lvpsHkAdc1Channel7) * 4.0293e-05, F::ampere, lvpsHkAdc1Channel7,
                        "LVPSN2V5CURR"));
    r.push_back(voltage("+3.3V Voltage", lv(lvpsHkAdc0Channel5), F::lowVoltage, lvpsHkAdc0Channel5, "LVPS3V3VOLT"));
    r.push_back(current("+3.3V Current", lv(lvpsHkAdc1Channel0), F::ampere, lvpsHkAdc1Channel0, "LVPS3V3CURR"));
    r.push_back(voltage("+5V Voltage", lv(lvpsHkAdc0Channel7), F::lowVoltage, lvpsHkAdc0Channel7, "LVPSP5V0VOLT"));
    r.push_back(current("+5V Current", double(lvpsHkAdc1Channel4) * 2.01465e-05, F::ampere, lvpsHkAdc1Channel4,
                        "LVPSP5V0CURR"));
    r.push_back(voltage("-5V Voltage", negative(lvpsHkAdc0Channel6), F::lowVoltage, lvpsHkAdc0Channel6,
                        "LVPSN5V0VOLT"));
    // The factor is negative, so a positive count is displayed as a negative current: 1000 counts
    // give about -0.020 A. The -6V current below works the same way.
    r.push_back(current("-5V Current", double(lvpsHkAdc1Channel5) * -2.01465e-05, F::ampere, lvpsHkAdc1Channel5,
                        "LVPSN5V0CURR"));
    r.push_back(voltage("+6V Voltage", double(lvpsHkAdc0Channel3) * 0.002417582, F::lowVoltage, lvpsHkAdc0Channel3,
                        "LVPSP6V0VOLT"));
    r.push_back(current("+6V Current", double(lvpsHkAdc1Channel2) * 8.05861e-05, F::ampere, lvpsHkAdc1Channel2,
                        "LVPSP6V0CURR"));
    r.push_back(voltage("-6V Voltage", negative(lvpsHkAdc0Channel2), F::lowVoltage, lvpsHkAdc0Channel2,
                        "LVPSN6V0VOLT"));
    r.push_back(current("-6V Current", double(lvpsHkAdc1Channel3) * -8.05861e-05, F::ampere, lvpsHkAdc1Channel3,
                        "LVPSN6V0CURR"));
    // This rail has its own scale, because the low-voltage factor would end at 6.6 V: here 3315
    // counts read about 16.0 V.
    r.push_back(voltage("+16V Voltage", double(lvpsHkAdc0Channel4) * 0.004827106, F::lowVoltage, lvpsHkAdc0Channel4,
                        "LVPS16V0VOLT"));
    r.push_back(current("+16V Current", double(lvpsHkAdc1Channel1) * 0.000161172, F::ampere, lvpsHkAdc1Channel1,
                        "LVPS16V0CURR"));
    return r;
}

} // namespace Shardmill

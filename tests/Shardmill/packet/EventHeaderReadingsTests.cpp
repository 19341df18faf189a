/*
 * Builds one event header with a different count in every supply channel, parses the same words as
 * Tavo and as Ruma, and compares the resulting 42 readings with a fixed table. The table pins
 * order, names, types and formatters; the tests then pin physical values by row index. Because the
 * counts differ, a reading wired to the wrong channel shows up as a wrong number. A second test
 * feeds a header of zeros to show the offset of the negative voltages.
 */
#include <gtest/gtest.h>

#include "Shardmill/ruma/RumaEventHeader.hpp"
#include "Shardmill/tavo/science/TavoEventHeader.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"

using namespace Shardmill;
using InstrumentValue::InstrumentValueFormatter;
using InstrumentValue::InstrumentValueType;
using TelemetryWriter::EventHeaderWriter;

namespace {

// The parts of a reading that do not depend on the header's contents; the values are checked
// separately by index.
struct Row {
    const char* name;
    const char* rawName;
    InstrumentValueType type;
    InstrumentValueFormatter formatter;
};

using T = InstrumentValueType;
using F = InstrumentValueFormatter;
// The position in this table is the index used in the tests below, so moving or inserting a row
// shifts what tavo[n] and the row numbers of the zero-count test refer to.
const Row rows[42] = {
    {"FPGA", "fpgaVersion", T::state, F::none},
    {"Event Number", "eventNumber", T::parameter, F::none},
    {"Trigger ID", "triggerId", T::state, F::none},
    {"MP H Triggr Mode", "adc0iTriggerMode", T::state, F::none},
    {"MP High Trigger Level", "NOT DEFINED", T::voltage, F::lowVoltage},
    {"MP M Triggr Mode", "adc1qTriggerMode", T::state, F::none},
    {"MP Mid Trigger Level", "NOT DEFINED", T::voltage, F::lowVoltage},
    {"MP L Triggr Mode", "adc0qTriggerMode", T::state, F::none},
    {"MP Low Trigger Level", "NOT DEFINED", T::voltage, F::lowVoltage},
    {"MP Pre-Trigger Blocks", "hsPreTriggerBlocksNumber", T::parameter, F::none},
    {"MP Post-Trigger Blocks", "hsPostTriggerBlocksNumber", T::parameter, F::none},
    {"CSA Pre-Trigger Blocks", "lsPreTriggerBlocksNumber", T::parameter, F::none},
    {"CSA Post-Trigger Blocks", "lsPostTriggerBlocksNumber", T::parameter, F::none},
    {"CSA Block Error", "lsBlocksError", T::flag, F::none},
    {"TOF Block Error", "hsBlocksError", T::flag, F::none},
    {"Instrument Time", "timestamp", T::timeInterval, F::timeInterval},
    {"Detector Voltage", "HVPSDETVOLT", T::voltage, F::highVoltage},
    {"Detector Current", "HVPSDETCURR", T::current, F::microAmpere},
    {"Target Voltage", "HVPSTARGETVOLT", T::voltage, F::highVoltage},
    {"Reflectron Voltage", "HVPSREFLCTVOLT", T::voltage, F::highVoltage},
    {"Rejection Grid Voltage", "HVPSREJCTNVOLT", T::voltage, F::highVoltage},
    {"Sensor Voltage", "HVPSSENSVOLT", T::voltage, F::highVoltage},
    {"+Sensor Current", "HVPSSENSPCURR", T::current, F::microAmpere},
    {"-Sensor Current", "HVPSSENSNCURR", T::current, F::microAmpere},
    {"+3.3V HK Ref. Voltage", "LVPS3V3REFHKVOLT", T::voltage, F::lowVoltage},
    {"+3.3V OP Ref. Voltage", "LVPS3V3REFOPVOLT", T::voltage, F::lowVoltage},
    {"+2.5V Voltage", "LVPSP2V5VOLT", T::voltage, F::lowVoltage},
    {"+2.5V Current", "LVPSP2V5CURR", T::current, F::ampere},
    {"-2.5V Voltage", "LVPSN2V5VOLT", T::voltage, F::lowVoltage},
    {"-2.5V Current", "LVPSN2V5CURR", T::current, F::ampere},
    {"+3.3V Voltage", "LVPS3V3VOLT", T::voltage, F::lowVoltage},
    {"+3.3V Current", "LVPS3V3CURR", T::current, F::ampere},
    {"+5V Voltage", "LVPSP5V0VOLT", T::voltage, F::lowVoltage},
    {"+5V Current", "LVPSP5V0CURR", T::current, F::ampere},
    {"-5V Voltage", "LVPSN5V0VOLT", T::voltage, F::lowVoltage},
    {"-5V Current", "LVPSN5V0CURR", T::current, F::ampere},
    {"+6V Voltage", "LVPSP6V0VOLT", T::voltage, F::lowVoltage},
    {"+6V Current", "LVPSP6V0CURR", T::current, F::ampere},
    {"-6V Voltage", "LVPSN6V0VOLT", T::voltage, F::lowVoltage},
    {"-6V Current", "LVPSN6V0CURR", T::current, F::ampere},
    {"+16V Voltage", "LVPS16V0VOLT", T::voltage, F::lowVoltage},
    {"+16V Current", "LVPS16V0CURR", T::current, F::ampere},
};

// Each supply channel holds its own number of counts: hvps k = 100 + k,
// lvps0 k = 200 + k, lvps1 k = 300 + k, lvps2 k = 400 + k.
EventHeaderWriter countingSupplies() {
    // The four block counts differ, so a swap shows: 2 comes back in row 9 and 5 in row 12. The
    // last argument, 77, is the event number of row 1.
    auto writer = EventHeaderWriter::withBlocks(2, 3, 4, 5, 77);
    // A reference into the local writer, so the assignments below change the object that is
    // returned.
    auto& f = writer.fields;
    // Pointers to the separately named fields let one loop fill all 32 channels; the position in
    // each array must equal the channel number for the scheme above to hold.
    int64_t* hv[] = {&f.hvpsHkAdcChannel0, &f.hvpsHkAdcChannel1, &f.hvpsHkAdcChannel2, &f.hvpsHkAdcChannel3,
                     &f.hvpsHkAdcChannel4, &f.hvpsHkAdcChannel5, &f.hvpsHkAdcChannel6, &f.hvpsHkAdcChannel7};
    int64_t* l0[] = {&f.lvpsHkAdc0Channel0, &f.lvpsHkAdc0Channel1, &f.lvpsHkAdc0Channel2, &f.lvpsHkAdc0Channel3,
                     &f.lvpsHkAdc0Channel4, &f.lvpsHkAdc0Channel5, &f.lvpsHkAdc0Channel6, &f.lvpsHkAdc0Channel7};
    int64_t* l1[] = {&f.lvpsHkAdc1Channel0, &f.lvpsHkAdc1Channel1, &f.lvpsHkAdc1Channel2, &f.lvpsHkAdc1Channel3,
                     &f.lvpsHkAdc1Channel4, &f.lvpsHkAdc1Channel5, &f.lvpsHkAdc1Channel6, &f.lvpsHkAdc1Channel7};
    int64_t* l2[] = {&f.lvpsHkAdc2Channel0, &f.lvpsHkAdc2Channel1, &f.lvpsHkAdc2Channel2, &f.lvpsHkAdc2Channel3,
                     &f.lvpsHkAdc2Channel4, &f.lvpsHkAdc2Channel5, &f.lvpsHkAdc2Channel6, &f.lvpsHkAdc2Channel7};
    for (int k = 0; k < 8; ++k) {
        *hv[k] = 100 + k;
        *l0[k] = 200 + k;
        *l1[k] = 300 + k;
        *l2[k] = 400 + k;
    }
    // Three different levels, with 1023 as full scale: 1023 * 0.0009775171065493646 is about 1.0.
    f.adc0iTrigLevel = 1023;
    f.adc1qTrigLevel = 512;
    f.adc0qTrigLevel = 1;
    // Each channel gets its own mode, so mixed-up channels show: 1 reads as Threshold, 2 as Single
    // Pulse and 3 as Double Pulse.
    f.adc0iTriggerModeRaw = 1;
    f.adc1qTriggerModeRaw = 2;
    f.adc0qTriggerModeRaw = 3;
    // 9 is 8 + 1, two bits set, and the expected text "QT, MP H" names two triggers.
    f.triggerIdRaw = 9;
    // The upper part holds 1 whole second and the low 16 bits hold 50000 ticks, one more second,
    // which gives the 2.0 expected in row 15.
    f.timestamp = (int64_t(1) << 16) | 50000;
    return writer;
}

} // namespace

TEST(EventHeaderReadings, FortyTwoReadingsInTheirOrderWithPhysicalValues) {
    auto writer = countingSupplies();
    // Read digit by digit in hexadecimal, this is the date 2020/07/07. Tavo shows it as such,
    // while Ruma answers "Unknown" with a raw value of 0 for the same word.
    writer.fields.fpgaVersionRaw = 0x20200707;
    const auto tavo = TavoEventHeader::parse(writer.words())->instrumentValues();
    const auto ruma = RumaEventHeader::parse(writer.words())->instrumentValues();
    // These must stop the test on a mismatch, since the loop below indexes both lists up to 41.
    ASSERT_EQ(tavo.size(), 42u);
    ASSERT_EQ(ruma.size(), 42u);
    for (size_t i = 0; i < 42; ++i) {
        for (const auto* list : {&tavo, &ruma}) {
            const auto& v = (*list)[i];
            EXPECT_EQ(v.name, rows[i].name) << i;
            EXPECT_EQ(v.rawName, rows[i].rawName) << i;
            EXPECT_EQ(v.type, rows[i].type) << i;
            EXPECT_EQ(v.formatter, rows[i].formatter) << i;
            // At most one of the three values.
            EXPECT_LE(int(v.doubleValue.has_value()) + int(v.stringValue.has_value()) + int(v.boolValue.has_value()), 1);
        }
        if (i != 0) {
            EXPECT_EQ(tavo[i], ruma[i]) << i;  // only the FPGA builds differ
        }
    }
    EXPECT_EQ(tavo[0].stringValue, "2020/07/07");
    EXPECT_EQ(tavo[0].rawValue, 0x20200707);
    EXPECT_EQ(ruma[0].stringValue, "Unknown");
    EXPECT_EQ(ruma[0].rawValue, 0);
    EXPECT_EQ(tavo[1].rawValue, 77);
    // Each optional is tested for presence, not for its content, so even a stored 0.0 or false
    // would fail here. The event number is carried by rawValue alone.
    EXPECT_FALSE(tavo[1].doubleValue || tavo[1].stringValue || tavo[1].boolValue);
    EXPECT_EQ(tavo[2].stringValue, "QT, MP H");
    EXPECT_EQ(tavo[3].stringValue, "Threshold");
    EXPECT_EQ(tavo[5].stringValue, "Single Pulse");
    EXPECT_EQ(tavo[7].stringValue, "Double Pulse");
    // EXPECT_EQ on doubles asks for the exact same bits, so the conversion must use the same
    // factor and an equivalent order of operations.
    EXPECT_EQ(tavo[4].doubleValue, 1023 * 0.0009775171065493646);
    EXPECT_EQ(tavo[6].doubleValue, 512 * 0.0009775171065493646);
    EXPECT_EQ(tavo[9].rawValue, 2);
    EXPECT_EQ(tavo[12].rawValue, 5);
    EXPECT_EQ(tavo[13].boolValue, false);
    EXPECT_EQ(tavo[13].rawValue, 0);
    EXPECT_DOUBLE_EQ(*tavo[15].doubleValue, 2.0);
    // The count tells which channel a row reads: 100 is hvps channel 0, 105 channel 5, 102 channel
    // 2.
    EXPECT_EQ(tavo[16].doubleValue, 100 * 1.4652);
    EXPECT_EQ(tavo[17].doubleValue, 105 * 7.326000000000001e-8);
    EXPECT_EQ(tavo[18].doubleValue, 102 * 1.4652);
    EXPECT_EQ(tavo[19].doubleValue, 103 * 1.4652);
    EXPECT_EQ(tavo[19].rawValue, 103);
    // Row 26, the +2.5V voltage, comes from lvps2 channel 5, hence 405.
    EXPECT_EQ(tavo[26].doubleValue, 405 * 0.001611722);
    // Negative voltages have an offset besides the factor: 406 * 0.008864469 - 33.0 is about -29.4
    // V.
    EXPECT_EQ(tavo[28].doubleValue, 406 * 0.008864469 - 33.0);
    EXPECT_EQ(tavo[29].doubleValue, 307 * 4.0293e-5);
    // Here the sign comes from the factor, with no offset: 305 * -2.01465e-5 is about -0.0061 A.
    EXPECT_EQ(tavo[35].doubleValue, 305 * -2.01465e-5);
    EXPECT_EQ(tavo[36].doubleValue, 203 * 0.002417582);
    EXPECT_EQ(tavo[39].doubleValue, 303 * -8.05861e-5);
    EXPECT_EQ(tavo[40].doubleValue, 204 * 0.004827106);
    EXPECT_EQ(tavo[41].doubleValue, 301 * 0.000161172);

    const auto h = TavoEventHeader::parse(writer.words());
    // The single accessors must return the same whole reading as the list, with names and raw
    // value, not just the same number.
    EXPECT_EQ(h->targetVoltageValue(), tavo[18]);
    EXPECT_EQ(h->detectorVoltageValue(), tavo[16]);
    EXPECT_EQ(h->reflectronVoltageValue(), tavo[19]);
    EXPECT_EQ(instrumentValue(h->triggerId), tavo[2]);
    EXPECT_EQ(instrumentValue(TavoFPGAVersion::build2), tavo[0]);
}

TEST(EventHeaderReadings, ZeroCountsOfNegativeSuppliesRead33VoltsBelowZero) {
    // Sixty-four zero words are enough for the header to parse.
    const auto values = RumaEventHeader::parse(std::vector<uint32_t>(64, 0))->instrumentValues();
    // Rows 28, 34 and 38 are the -2.5V, -5V and -6V voltages. A zero count leaves only the offset,
    // 0 * factor - 33.0, so these rows do not read 0 when the header is empty.
    for (size_t row : {28u, 34u, 38u}) EXPECT_EQ(values[row].doubleValue, -33.0) << row;
    EXPECT_EQ(values[0].stringValue, "Unknown");
}

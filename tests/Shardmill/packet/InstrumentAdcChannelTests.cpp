/*
 * Covers the ADC channels of Ruma and Tavo: finding them by number or mnemonic, turning raw counts
 * into engineering values, and their ranges, units and stored form. The typed enums serve for
 * lookups, and InstrumentAdcChannel wraps either of them behind one interface while remembering
 * which instrument it came from. Expected values are given as numbers, so a changed calibration
 * shows here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Shardmill/ruma/RumaAdcChannel.hpp"
#include "Shardmill/tavo/TavoAdcChannel.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Shardmill;

TEST(InstrumentAdcChannel, LookupsByNumberAndMnemonic) {
    // The numbers have a gap: 42 is the last before it, and the next valid one is 1000, the "none"
    // channel. A value within the gap or below zero gives an empty result.
    EXPECT_FALSE(AdcChannels::fromRawValue<RumaAdcChannel>(43));
    EXPECT_FALSE(AdcChannels::fromRawValue<RumaAdcChannel>(999));
    EXPECT_FALSE(AdcChannels::fromRawValue<RumaAdcChannel>(-1));
    EXPECT_EQ(AdcChannels::fromRawValue<RumaAdcChannel>(1000), RumaAdcChannel::none);
    EXPECT_EQ(AdcChannels::fromRawValue<TavoAdcChannel>(42), TavoAdcChannel::adc1q);

    EXPECT_EQ(AdcChannels::fromMnemonic<RumaAdcChannel>("FPGATEMP"), RumaAdcChannel::procChannel5);
    EXPECT_EQ(AdcChannels::fromMnemonic<RumaAdcChannel>("LVPSN2V5VOLT"), RumaAdcChannel::lvpsAdc2Channel6);
    // Mnemonics match exactly, including case, and the texts that do not name one particular
    // channel find nothing.
    for (const char* name : {"fpgatemp", "LVPSSPAREADC", "NOT DEFINED", ""})
        EXPECT_FALSE(AdcChannels::fromMnemonic<RumaAdcChannel>(name)) << name;

    const auto channels = AdcChannels::allChannels<RumaAdcChannel>();
    // Stops here on a wrong size, because back() on an empty vector is undefined. The list ends
    // before the trigger channels and "none", whereas allCases, checked for Tavo, has 44 entries.
    ASSERT_EQ(channels.size(), 40u);
    EXPECT_EQ(channels.back().as<RumaAdcChannel>(), RumaAdcChannel::lvpsAdc2Channel7);
    EXPECT_EQ(AdcChannels::allCases<TavoAdcChannel>().size(), 44u);
    EXPECT_TRUE(AdcChannels::noneChannel<TavoAdcChannel>().isNone());
    EXPECT_FALSE(InstrumentAdcChannel(RumaAdcChannel::adc0q).isNone());

    // Same number, same texts and values, but channels of different instruments.
    const InstrumentAdcChannel ruma(RumaAdcChannel::hvpsChannel3), tavo(TavoAdcChannel::hvpsChannel3);
    // Equality includes the instrument, and as<> gives an empty result for the other instrument's
    // type instead of converting the number.
    EXPECT_FALSE(ruma == tavo);
    EXPECT_FALSE(ruma.as<TavoAdcChannel>());
    EXPECT_EQ(ruma.description(), tavo.description());
    EXPECT_EQ(ruma.mnemonic(), "HVPSREFLCTVOLT");
    EXPECT_EQ(ruma.value(1234), tavo.value(1234));
}

TEST(InstrumentAdcChannel, EngineeringValues) {
    struct Case { RumaAdcChannel channel; int64_t count; double expected; };
    // The rows cover different kinds of conversion: a temperature, an offset that remains at count
    // 0, "none" giving 0.0 for any count, and a channel that returns its count unchanged. For
    // hvpsChannel5, 2000 counts give about 1.4652e-4 A.
    const Case cases[] = {
        {RumaAdcChannel::procChannel5, 1000, 212.93},
        {RumaAdcChannel::lvpsAdc0Channel2, 0, -33.0},
        {RumaAdcChannel::none, 1234, 0.0},
        {RumaAdcChannel::lvpsAdc2Channel7, 7, 7.0},
        {RumaAdcChannel::hvpsChannel5, 2000, 2000 * (1.4652 / 20000000.0)},
        {RumaAdcChannel::adc0i, 1023, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(InstrumentAdcChannel(c.channel).value(c.count), c.expected, 1e-12) << InstrumentAdcChannel(c.channel).mnemonic();
}

TEST(InstrumentAdcChannel, PolynomialCalibrationsMatchReferenceValues) {
    // numpy.polynomial.polynomial.polyval of the three coefficient sets.
    struct Case { RumaAdcChannel channel; int64_t count; double expected; };
    // At count 0 a polynomial leaves just its constant term, so the last row checks that
    // coefficient on its own.
    const Case cases[] = {
        {RumaAdcChannel::lvpsAdc2Channel0, 2000, -72.25559999999632},
        {RumaAdcChannel::procChannel2, 2000, 33.83995359999989},
        {RumaAdcChannel::lvpsAdc2Channel3, 2000, 67.29711680000005},
        {RumaAdcChannel::procChannel3, 0, 169.3338},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(InstrumentAdcChannel(c.channel).value(c.count), c.expected, 1e-9) << int(c.channel);
}

TEST(InstrumentAdcChannel, Ranges) {
    const auto hv = InstrumentAdcChannel(RumaAdcChannel::hvpsChannel0).range();
    ASSERT_EQ(hv.size(), 2u);
    EXPECT_EQ(hv[0], 0.0);
    // The upper end is the value at 4095, the largest 12-bit count: about 5999.994 V.
    EXPECT_DOUBLE_EQ(hv[1], 4095 * 1.4652);

    const auto negative = InstrumentAdcChannel(RumaAdcChannel::lvpsAdc1Channel3).range();
    ASSERT_EQ(negative.size(), 2u);
    EXPECT_EQ(negative[0], 0.0);
    // Zero times a negative factor is -0.0, which compares equal to 0.0, so the sign bit is
    // checked separately. The range follows the count, not the size of the value: its second
    // entry, at count 4095, is the lower number.
    EXPECT_TRUE(std::signbit(negative[0]));
    EXPECT_NEAR(negative[1], -0.33000008, 1e-8);

    // Trigger channels end at 1.0, which they reach at count 1023, not at 4095.
    EXPECT_EQ(InstrumentAdcChannel(RumaAdcChannel::adc1q).range(), (std::vector<double>{0.0, 1.0}));
    EXPECT_TRUE(InstrumentAdcChannel(RumaAdcChannel::none).range().empty());
    EXPECT_TRUE(InstrumentAdcChannel(TavoAdcChannel::lvpsAdc2Channel7).range().empty());
}

TEST(InstrumentAdcChannel, ReadingsUnitsAndStoredForm) {
    using VT = InstrumentValue::InstrumentValueType;
    using F = InstrumentValue::InstrumentValueFormatter;
    const InstrumentAdcChannel current(RumaAdcChannel::hvpsChannel6);
    EXPECT_EQ(current.valueType(), VT::current);
    EXPECT_EQ(current.formatter(), F::microAmpere);
    EXPECT_EQ(current.unit(), "µA");
    // Values are kept in amperes; the scale turns them into the displayed unit, so 0.000001 A
    // shows as 1 µA.
    EXPECT_EQ(current.scale(), 1e6);
    // U+00BA is a different character from the degree sign U+00B0, so text compared with this unit
    // must use the same one.
    EXPECT_EQ(InstrumentAdcChannel(TavoAdcChannel::procChannel2).unit(), "\u00BAC");
    EXPECT_EQ(InstrumentAdcChannel(TavoAdcChannel::lvpsAdc2Channel7).unit(), "");
    EXPECT_EQ(InstrumentAdcChannel(TavoAdcChannel::lvpsAdc2Channel7).valueType(), VT::none);

    const auto reading = InstrumentAdcChannel(RumaAdcChannel::procChannel5).instrumentValue(1000);
    EXPECT_EQ(reading.type, VT::temperature);
    EXPECT_EQ(reading.name, "FPGA Temperature");
    EXPECT_NEAR(*reading.doubleValue, 212.93, 1e-9);
    // A measured channel fills the number only; the raw count travels beside it in rawValue.
    EXPECT_FALSE(reading.stringValue || reading.boolValue);
    EXPECT_EQ(reading.formatter, F::celsius);
    EXPECT_EQ(reading.rawValue, 1000);
    EXPECT_EQ(reading.rawName, "FPGATEMP");

    EXPECT_EQ(Support::text(RumaAdcChannel::none), "No ADC channel");
    // Channels are stored as their bare numbers, and reading goes through the same check: 13 is a
    // channel, 43 falls in the gap and throws.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector{RumaAdcChannel::adc1q, RumaAdcChannel::none}), "[42,1000]");
    EXPECT_EQ(Support::JSONDecoder().decode<TavoAdcChannel>("13"), TavoAdcChannel::hvpsChannel5);
    EXPECT_THROW(Support::JSONDecoder().decode<TavoAdcChannel>("43"), Support::DecodingError);
}

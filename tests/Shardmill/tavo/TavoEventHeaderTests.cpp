/*
 * Checks the decoding of a TAVO event header from 32-bit words, first with words set by hand and
 * then with words produced by the telemetry writer. The handmade words pin down which bits hold a
 * field, while the writer cases show that values survive the trip through the packed layout. The
 * remaining tests cover the times derived from the decoded fields, which depend on the FPGA build
 * and the trigger, and the mapping of raw numbers to enumerations.
 */
#include "Shardmill/tavo/science/TavoEventHeader.hpp"

#include <gtest/gtest.h>

#include "Shardmill/packet/EventTiming.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::EventHeaderWriter;

namespace {
// Words not listed stay zero, so a test sets only the ones it looks at. An index must be below
// count, because operator[] does not check it.
std::vector<uint32_t> wordsWith(std::initializer_list<std::pair<size_t, uint32_t>> set, size_t count = 64) {
    std::vector<uint32_t> words(count, 0);
    for (auto [index, value] : set) words[index] = value;
    return words;
}
} // namespace

// Each handmade word holds several fields with different values, so a wrong shift or mask shows up
// as a neighbour's value.
TEST(TavoEventHeader, ReadsHandMadeWords) {
    // Word 3: event number 0x1234, trigger 5, trigger offset 7 and bit 31 set.
    auto h = TavoEventHeader::parse(wordsWith({{3, 0xF0051234u}, {4, 0}, {63, 0x20200707u}}));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->eventNumber, 0x1234);
    EXPECT_EQ(h->triggerId, TavoTriggerID::hsAdc0i_hsAdc1q);
    EXPECT_EQ(Support::text(h->triggerId), "MP H+M");
    EXPECT_EQ(h->triggerOffset, 7);
    // Block counts are stored minus one, so a zero word means one block of each kind and no count
    // can be zero.
    EXPECT_EQ(h->lsPostTriggerBlocksNumber, 1);
    EXPECT_EQ(h->lsPreTriggerBlocksNumber, 1);
    EXPECT_EQ(h->hsPostTriggerBlocksNumber, 1);
    EXPECT_EQ(h->hsPreTriggerBlocksNumber, 1);
    EXPECT_EQ(h->fpgaVersion, TavoFPGAVersion::build2);
    // The version word reads as a date in its hexadecimal digits: 0x20200707 becomes 2020/07/07.
    EXPECT_EQ(Support::text(h->fpgaVersion), "2020/07/07");

    // The 20 set bits of word 4 fill two 6-bit and two 4-bit counts, giving 63 + 1 = 64 and 15 + 1
    // = 16. The version word is one above that of build2: it must decode as unknown and not make
    // the parse fail. The low bits 0x1B of word 12 are 01 10 11 in binary, three different two-bit
    // values, so the three channels must come back with three different modes.
    h = TavoEventHeader::parse(wordsWith({{4, 0x000FFFFFu}, {63, 0x20200708u}, {12, 0x8000001Bu}, {13, 0xFFFFFFFFu}}));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->lsPostTriggerBlocksNumber, 64);
    EXPECT_EQ(h->lsPreTriggerBlocksNumber, 64);
    EXPECT_EQ(h->hsPostTriggerBlocksNumber, 16);
    EXPECT_EQ(h->hsPreTriggerBlocksNumber, 16);
    EXPECT_EQ(h->fpgaVersion, TavoFPGAVersion::unknown);
    EXPECT_TRUE(h->hvpsPolarityStatus);
    EXPECT_EQ(h->adc0iTriggerMode, TavoTriggerMode::doublePulse);
    EXPECT_EQ(h->adc0qTriggerMode, TavoTriggerMode::singlePulse);
    EXPECT_EQ(h->adc1qTriggerMode, TavoTriggerMode::threshold);

    // Housekeeping words: even channel in bits 0-11, odd one in bits 16-27.
    h = TavoEventHeader::parse(wordsWith({{29, 0x0ABC0123u}, {32, 0xFFFFFFFFu}, {44, 0x00050006u}}));
    EXPECT_EQ(h->hvpsHkAdcChannel0, 0x123);
    EXPECT_EQ(h->hvpsHkAdcChannel1, 0xABC);
    // Channels 6 and 7 share word 29 + 6 / 2 = 32. Its bits are all set, yet each value is 0xFFF,
    // so the four bits above each channel are masked off.
    EXPECT_EQ(h->hvpsHkAdcChannel6, 0xFFF);
    EXPECT_EQ(h->hvpsHkAdcChannel7, 0xFFF);
    EXPECT_EQ(h->lvpsHkAdc2Channel6, 6);
    EXPECT_EQ(h->lvpsHkAdc2Channel7, 5);
}

// 64 words are the minimum, not the exact size: 63 are refused whatever they hold, while 70 are
// accepted and kept whole in rawData. With all bits set, a flag read from the words would come out
// true, which makes this input a real test for the flags below.
TEST(TavoEventHeader, NeedsSixtyFourWordsAndKeepsAllOfThem) {
    EXPECT_FALSE(TavoEventHeader::parse(std::vector<uint32_t>(63, 0xFFFFFFFFu)));
    const auto h = TavoEventHeader::parse(std::vector<uint32_t>(70, 0xFFFFFFFFu));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rawData.size(), 70u);
    // The five flags are never taken from the words.
    EXPECT_FALSE(h->lsBlocksError || h->hsBlocksError || h->trigPol || h->lsAdcTriggerEnabled ||
                 h->lsAdcCoincidenceEnabled);
}

TEST(TavoEventHeader, EveryFieldTheWriterSetsComesBack) {
    // The arguments are high-speed blocks before and after the trigger, low-speed blocks before
    // and after it, and the event number. The value 64 is the largest count that a 6-bit field can
    // hold.
    EventHeaderWriter writer = EventHeaderWriter::withBlocks(3, 11, 17, 64, 4321);
    auto& f = writer.fields;
    f.packetLength = 1046;
    // The seconds sit in bits 16 to 47 and the fraction in the low 16 bits, in steps of 20
    // microseconds: 100 + 50000 * 0.00002 = 101.0. The upper 16 bits are kept in the timestamp but
    // must not change the instrument time.
    f.timestamp = (int64_t(0x1234) << 48) | (int64_t(100) << 16) | 50000;
    f.triggerIdRaw = 13;
    f.triggerOffset = 5;
    f.deadTimeShift = 9;
    f.deadTimeBlocksBase = 33;
    f.adc0qTrigLevel = 700;
    f.adc0qTrigNmax12 = 2000;
    f.adc0qTrigNmin12 = 3;
    f.adc1qTrigNmax2 = 200;
    f.adc1qTrigNmin1 = 7;
    f.adc1qMax = 1000;
    f.adc0qMin = 12;
    f.lsAdc2Max = 4000;
    f.lsAdc1Min = 8;
    f.adc1qTriggerFifoDelay = 999;
    f.adc0qSampleDelay = 512;
    f.adc0iTransistionCount = 3;
    // 4095 is the largest 12-bit value, so a field cut too narrow would lose bits here.
    f.procHkAdcChannel7 = 4095;
    f.lvpsHkAdc1Channel4 = 2222;
    f.lsadcTrigLevel = 4000;
    f.lsadcTrigMin = 255;
    f.fpgaVersionRaw = 0x20210123;
    const auto h = TavoEventHeader::parse(writer.words());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->packetLength, 1046);
    EXPECT_EQ(h->timestamp, f.timestamp);
    EXPECT_DOUBLE_EQ(h->instrumentTime(), 101.0);
    EXPECT_EQ(h->eventNumber, 4321);
    EXPECT_EQ(h->triggerId, TavoTriggerID::lsAdc1_hsAdc0i_hsAdc1q);
    EXPECT_EQ(h->triggerOffset, 5);
    EXPECT_EQ(h->hsPreTriggerBlocksNumber, 3);
    EXPECT_EQ(h->hsPostTriggerBlocksNumber, 11);
    EXPECT_EQ(h->lsPreTriggerBlocksNumber, 17);
    EXPECT_EQ(h->lsPostTriggerBlocksNumber, 64);
    EXPECT_EQ(h->deadTimeShift, 9);
    EXPECT_EQ(h->deadTimeBlocksBase, 33);
    EXPECT_EQ(h->adc0qTrigLevel, 700);
    EXPECT_EQ(h->adc0qTrigNmax12, 2000);
    EXPECT_EQ(h->adc0qTrigNmin12, 3);
    EXPECT_EQ(h->adc1qTrigNmax2, 200);
    EXPECT_EQ(h->adc1qTrigNmin1, 7);
    EXPECT_EQ(h->adc1qMax, 1000);
    EXPECT_EQ(h->adc0qMin, 12);
    EXPECT_EQ(h->lsAdc2Max, 4000);
    EXPECT_EQ(h->lsAdc1Min, 8);
    EXPECT_EQ(h->adc1qTriggerFifoDelay, 999);
    EXPECT_EQ(h->adc0qSampleDelay, 512);
    EXPECT_EQ(h->adc0iTransistionCount, 3);
    EXPECT_EQ(h->procHkAdcChannel7, 4095);
    EXPECT_EQ(h->lvpsHkAdc1Channel4, 2222);
    EXPECT_EQ(h->lsadcTrigLevel, 4000);
    EXPECT_EQ(h->lsadcTrigMin, 255);
    EXPECT_EQ(h->fpgaVersion, TavoFPGAVersion::build3);
}

// Each case gives a build, a trigger, block counts and sample delays, then the three expected
// times in seconds. Start times are relative to the trigger, so blocks recorded before it make
// them negative.
TEST(TavoEventHeader, TriggerDelayAndStartTimes) {
    struct Case {
        uint32_t fpga;
        uint32_t trigger;
        int64_t offset, hsPre, lsPre, delay0i, delay0q, delay1q;
        double triggerDelay, tofStart, csaStart;
    };
    // The duration of one block, used for the high-speed and the low-speed blocks alike. A trigger
    // offset step is 1/64 of it and a sample delay step 1/512.
    const double block = 1.9692307692307693e-6;
    // The trigger delay is the largest sample delay among the channels that took part. Trigger 7
    // picks 9 from 3, 9 and 5, while trigger 6 ignores the 30 of adc0i and also gives 9. In the
    // 0x20200120 cases this delay moves both start times, the trigger offset of 3 has no effect,
    // and the CSA start is a further 1.846 microseconds earlier. In the 0x20200707 case the offset
    // of 4 moves both starts, and in the 0x20210123 case the delay is reported but leaves them
    // alone.
    const Case cases[] = {
        {0x20200707, 1, 4, 2, 1, 0, 0, 0, 0, 4 * 3.076923076923077e-8 - 2 * block, 4 * 3.076923076923077e-8 - block},
        {0x20200120, 8, 0, 1, 1, 0, 0, 0, 0, -block, -block - 1.8461538461538462e-6},
        {0x20200120, 7, 3, 1, 2, 3, 9, 5, 9 * 3.846153846153846e-9, 9 * 3.846153846153846e-9 - block,
         9 * 3.846153846153846e-9 - 2 * block - 1.8461538461538462e-6},
        {0x20200120, 6, 0, 1, 1, 30, 9, 5, 9 * 3.846153846153846e-9, 9 * 3.846153846153846e-9 - block,
         9 * 3.846153846153846e-9 - block - 1.8461538461538462e-6},
        {0x20210123, 2, 0, 3, 2, 1, 2, 3, 2 * 3.846153846153846e-9, -3 * block, -2 * block},
    };
    for (const auto& c : cases) {
        auto writer = EventHeaderWriter::withBlocks(c.hsPre, 1, c.lsPre, 1);
        writer.fields.fpgaVersionRaw = c.fpga;
        writer.fields.triggerIdRaw = c.trigger;
        writer.fields.triggerOffset = c.offset;
        writer.fields.adc0iSampleDelay = c.delay0i;
        writer.fields.adc0qSampleDelay = c.delay0q;
        writer.fields.adc1qSampleDelay = c.delay1q;
        const auto h = TavoEventHeader::parse(writer.words());
        EXPECT_DOUBLE_EQ(h->triggerDelay(), c.triggerDelay) << c.trigger;
        EXPECT_DOUBLE_EQ(h->tofStartTime(), c.tofStart) << c.trigger;
        EXPECT_DOUBLE_EQ(h->csaStartTime(), c.csaStart) << c.trigger;
    }
}

// Raw values outside an enumeration give an empty optional, such as 16 for a trigger and 4 for a
// mode. The decimal versions are the words used above: 538968352 is 0x20200120 and 539033891 is
// 0x20210123.
TEST(TavoEventHeader, EnumerationsFromRawValues) {
    EXPECT_FALSE(Support::fromRaw<TavoTriggerID>(16));
    EXPECT_FALSE(Support::fromRaw<TavoTriggerMode>(4));
    EXPECT_EQ(Support::fromRaw<TavoFPGAVersion>(538968352), TavoFPGAVersion::build1);
    EXPECT_EQ(Support::fromRaw<TavoFPGAVersion>(539033891), TavoFPGAVersion::build3);
    EXPECT_FALSE(Support::fromRaw<TavoFPGAVersion>(1));
    EXPECT_EQ(Support::text(TavoTriggerID::lsAdc1_hsAdc0i_hsAdc0q_hsAdc1q), "QT, MP H+M+L");
    EXPECT_EQ(Support::text(TavoTriggerMode::singlePulse), "Single Pulse");
}

/*
 * Parses Ruma event headers from 64 words, first with hand-set bits that fix where each field
 * lies, then with words from EventHeaderWriter to check the start times computed from them.
 * Parsing returns an empty optional when words are missing.
 */
#include "Shardmill/ruma/RumaEventHeader.hpp"

#include <gtest/gtest.h>

#include "TelemetryWriter/EventHeaderWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::EventHeaderWriter;

TEST(RumaEventHeader, ReadsHandMadeWords) {
    std::vector<uint32_t> words(64, 0);
    // The trigger offset takes three bits from bit 28, the trigger id starts at bit 16 and the
    // event number at bit 0. The offset 7 fills its three bits.
    words[3] = (7u << 28) | (3u << 16) | 42u;
    // With all bits set, the block numbers read one above their largest stored value, 63 + 1 = 64
    // and 15 + 1 = 16, while the dead-time fields read as stored, 15 and 63.
    words[4] = 0xFFFFFFFFu;
    // Three two-bit trigger modes with the values 3, 1 and 2 sit at bits 0, 2 and 4. As they
    // differ, mixed-up fields would show.
    words[12] = 0x80000000u | 3u | (1u << 2) | (2u << 4);
    // The FPGA version is in the last word, so 63 words are too few to parse.
    words[63] = 0x20200120u;
    auto h = RumaEventHeader::parse(words);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->eventNumber, 42);
    EXPECT_EQ(h->triggerId, RumaTriggerID::hsAdc0q_hsAdc0i);
    EXPECT_EQ(Support::text(h->triggerId), "MP L+H");
    EXPECT_EQ(h->triggerOffset, 7);
    EXPECT_EQ(h->lsPostTriggerBlocksNumber, 64);
    EXPECT_EQ(h->lsPreTriggerBlocksNumber, 64);
    EXPECT_EQ(h->hsPostTriggerBlocksNumber, 16);
    EXPECT_EQ(h->hsPreTriggerBlocksNumber, 16);
    EXPECT_EQ(h->deadTimeShift, 15);
    EXPECT_EQ(h->deadTimeBlocksBase, 63);
    EXPECT_TRUE(h->hvpsPolarityStatus);
    EXPECT_EQ(h->adc0iTriggerMode, RumaTriggerMode::doublePulse);
    EXPECT_EQ(h->adc0qTriggerMode, RumaTriggerMode::threshold);
    EXPECT_EQ(h->adc1qTriggerMode, RumaTriggerMode::singlePulse);
    EXPECT_EQ(h->fpgaVersion, RumaFPGAVersion::build1);

    words[3] |= 0x80000000u;  // bit 31 belongs to no field
    words[63] = 0x20200707u;  // a Tavo build is unknown to Ruma
    h = RumaEventHeader::parse(words);
    EXPECT_EQ(h->eventNumber, 42);
    EXPECT_EQ(h->triggerOffset, 7);
    EXPECT_EQ(h->fpgaVersion, RumaFPGAVersion::unknown);
    EXPECT_FALSE(RumaEventHeader::parse(std::vector<uint32_t>(63, 0)));
}

TEST(RumaEventHeader, StartTimesFollowTheTriggerOffset) {
    auto writer = EventHeaderWriter::withBlocks(2, 1, 3, 1);
    writer.fields.fpgaVersionRaw = 0x20200120;  // build 1 changes nothing for Ruma
    writer.fields.triggerIdRaw = 7;
    writer.fields.adc0iSampleDelay = 100;
    auto h = RumaEventHeader::parse(writer.words());
    EXPECT_DOUBLE_EQ(h->tofStartTime(), -3.938461538461539e-06);
    EXPECT_DOUBLE_EQ(h->csaStartTime(), -5.907692307692308e-06);
    writer.fields.triggerOffset = 7;
    h = RumaEventHeader::parse(writer.words());
    // Each offset step moves the start later by an eighth of 2.46e-07 s. Seven steps add about
    // 2.15e-07 s, giving about -3.72e-06 s.
    EXPECT_DOUBLE_EQ(h->tofStartTime(), -3.938461538461539e-06 + 7 * 2.4615384615384616e-07 / 8);
}

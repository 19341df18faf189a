/*
 * Checks the one-bit codes of the science data types and the masks built from them. Both subjects
 * read the same byte: TavoSciDataTypes turns it into a single kind or a set of kinds, while
 * TavoSciPacketContent treats it as an option set with names and set algebra. Bits 0 to 6 carry
 * the seven kinds, and bit 7 has none.
 */
#include <gtest/gtest.h>

#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "Shardmill/tavo/science/TavoSciPacketContent.hpp"

using namespace Shardmill;

TEST(TavoSciDataType, RawValuesFollowTheBits) {
    EXPECT_EQ(TavoSciDataTypes::fromRaw(0x08), TavoSciDataType::midGainWaveform);
    EXPECT_EQ(TavoSciDataTypes::fromRaw(0x04), TavoSciDataType::lowGainWaveform);
    EXPECT_EQ(TavoSciDataTypes::fromRaw(0x00), TavoSciDataType::undefined);
    // 0x03 and 0x09 set two bits and 0x80 sets the bit without a kind, so none of them names one
    // type. Zero is different: it is accepted as undefined.
    for (uint8_t bad : {0x03, 0x09, 0x80, 0xFF}) EXPECT_FALSE(TavoSciDataTypes::fromRaw(bad)) << int(bad);
    EXPECT_EQ(channelLabel(TavoSciDataType::midGainWaveform), "Mid Gain TOF");
    EXPECT_EQ(channelLabel(TavoSciDataType::ionGridWaveform), "QI");
    EXPECT_EQ(description(TavoSciDataType::velocityGridWaveform), "velocityGridWaveform");
}

TEST(TavoSciDataType, MasksAndSets) {
    auto types = TavoSciDataTypes::types(0x0C);
    EXPECT_EQ(types, (std::set{TavoSciDataType::lowGainWaveform, TavoSciDataType::midGainWaveform}));
    EXPECT_EQ(TavoSciDataTypes::mask(types), 12);
    EXPECT_EQ(TavoSciDataTypes::mask({TavoSciDataType::undefined}), 0);
    EXPECT_TRUE(TavoSciDataTypes::types(0).empty());
    EXPECT_EQ(TavoSciDataTypes::types(0xFF).size(), 7u);
    EXPECT_EQ(TavoSciDataTypes::types(0x101), std::set{TavoSciDataType::header}); // only the low 8 bits count
    EXPECT_TRUE(TavoSciDataTypes::types(-256).empty());
}

TEST(TavoSciPacketContent, DescriptionAndOptions) {
    EXPECT_EQ(TavoSciPacketContent(0x0F).description(), "Header, highGainWaveform, midGainWaveform, lowGainWaveform");
    EXPECT_EQ(TavoSciPacketContent(0).description(), "");
    EXPECT_EQ(TavoSciPacketContent(0x80).description(), "");
    EXPECT_EQ(TavoSciPacketContent(0xFF).description(),
              "Header, highGainWaveform, midGainWaveform, lowGainWaveform, velocityGridWaveform, targetWaveform, "
              "ionGridWaveform");
    ASSERT_EQ(TavoSciPacketContent::allCases().size(), 7u);
    // Mid gain (0x08) is listed ahead of low gain (0x04), so a position in allCases is not a bit
    // number.
    EXPECT_EQ(TavoSciPacketContent::allCases()[2], TavoSciPacketContent::midGainWaveform);

    TavoSciPacketContent content{TavoSciPacketContent::header, TavoSciPacketContent::targetWaveform};
    EXPECT_EQ(content.rawValue, 0x21);
    EXPECT_TRUE(content.contains(TavoSciPacketContent::header));
    // contains needs all bits of its argument: 0x21 has 0x01 but lacks 0x02.
    EXPECT_FALSE(content.contains(TavoSciPacketContent(0x03)));
    content.remove(TavoSciPacketContent::header);
    EXPECT_EQ(content, TavoSciPacketContent::targetWaveform);
    EXPECT_TRUE(content.isSubset(TavoSciPacketContent(0x30)));
    EXPECT_EQ(TavoSciPacketContent(0x0F).subtracting(TavoSciPacketContent(0x05)).rawValue, 0x0A);
    // The shared bit 0x01 drops out and 0x10 joins: 0x0F ^ 0x11 = 0x1E.
    EXPECT_EQ(TavoSciPacketContent(0x0F).symmetricDifference(TavoSciPacketContent(0x11)).rawValue, 0x1E);
}

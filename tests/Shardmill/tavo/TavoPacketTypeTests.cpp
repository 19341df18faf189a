/*
 * Checks the fixed table behind the packet kinds: the lookup from APID or name to kind, the texts,
 * the start words and the sorting into categories. Several checks loop over the full list of
 * kinds, so a newly added kind is covered by them but also changes the expected counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Shardmill/tavo/TavoPacketType.hpp"

using namespace Shardmill;

TEST(TavoPacketType, KindFromAPID) {
    struct Case { int64_t apid; std::optional<TavoPacketType> type; };
    // -1 finds the undefined kind, while an APID without a kind gives an empty result. Callers
    // have to tell these two apart.
    const Case cases[] = {
        {-1, TavoPacketType::undefined}, {0x580, TavoPacketType::status}, {0x58C, TavoPacketType::adcReg},
        {0x590, TavoPacketType::sciData}, {0x592, TavoPacketType::sciCatalog}, {0x58D, std::nullopt},
        {0x58E, std::nullopt}, {0x58F, std::nullopt}, {0x593, std::nullopt}, {0, std::nullopt},
        {0x7FF, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TavoPacketTypes::fromAPID(c.apid), c.type) << c.apid;
    for (auto type : TavoPacketTypes::allTypes()) EXPECT_EQ(TavoPacketTypes::fromAPID(rawValue(type)), type);
}

TEST(TavoPacketType, NamesAreExact) {
    EXPECT_EQ(TavoPacketTypes::fromName("Memory dump"), TavoPacketType::dump);
    EXPECT_EQ(TavoPacketTypes::fromName("Undefined"), TavoPacketType::undefined);
    // Names are compared as they stand, with no change of case and no trimming of blanks.
    EXPECT_FALSE(TavoPacketTypes::fromName("Memory Dump"));
    EXPECT_FALSE(TavoPacketTypes::fromName(" Memory dump"));
    EXPECT_FALSE(TavoPacketTypes::fromName("Memory dump "));
    EXPECT_EQ(description(TavoPacketType::hw), "(APID: 0x585) TAVO hardware pkt");
    EXPECT_EQ(description(TavoPacketType::ftable), "TAVO Flash Table pkt");
    EXPECT_EQ(description(TavoPacketType::sciCatalog), "(APID: 0x592) TAVO science catalog packets");
    for (auto type : TavoPacketTypes::allTypes()) EXPECT_EQ(name(type), shortName(type));
}

TEST(TavoPacketType, StartWordsAndCategories) {
    EXPECT_EQ(TavoPacketTypes::allTypes().size(), 17u);
    // A start word is the first 16 bits of a packet: the secondary header flag 0x0800 combined
    // with the APID, so 0x580 becomes 0x0D80. The undefined kind has none, which leaves 16 words
    // for 17 kinds.
    const auto& words = TavoPacketTypes::startWords();
    ASSERT_EQ(words.size(), 16u);
    EXPECT_EQ(words.front(), 0x0D80);
    EXPECT_EQ(words[12], 0x0D8C);
    EXPECT_EQ(words[13], 0x0D90);
    EXPECT_EQ(words.back(), 0x0D92);
    for (uint16_t missing : {0x0D8D, 0x0D8E, 0x0D8F, 0x0000})
        EXPECT_EQ(std::count(words.begin(), words.end(), missing), 0);
    EXPECT_EQ(startWord(TavoPacketType::hw), 0x0D85);

    for (auto type : TavoPacketTypes::allTypes()) {
        // The sum of the flags shows that the categories neither overlap nor leave a defined kind
        // out.
        int flags = isScience(type) + isCatalog(type) + isHousekeeping(type) + isMemory(type) + isLog(type);
        EXPECT_EQ(flags, type == TavoPacketType::undefined ? 0 : 1) << shortName(type);
    }
    EXPECT_TRUE(isHousekeeping(TavoPacketType::adp));
    EXPECT_TRUE(isCatalog(TavoPacketType::catalogList));
    EXPECT_TRUE(isMemory(TavoPacketType::adcReg));
    EXPECT_TRUE(isLog(TavoPacketType::evtmsg));
    EXPECT_TRUE(isScience(TavoPacketType::sciFetch));
}

/*
 * Pins the lookup tables of the Ruma and QOR packet types: number to type, name to type, start
 * words, and the predicates that sort types into groups. Lookups give an empty result for an
 * unknown number or name, while -1 and "Undefined" find the undefined type. The last test puts
 * types of both families into PacketType, which answers the same questions whichever family it
 * holds.
 */
#include <gtest/gtest.h>

#include "Shardmill/packet/PacketType.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"

using namespace Shardmill;

TEST(RumaPacketType, APIDsNamesAndStartWords) {
    EXPECT_EQ(RumaPacketTypes::fromAPID(0x561), RumaPacketType::analogHK);
    EXPECT_EQ(RumaPacketTypes::fromAPID(-1), RumaPacketType::undefined);
    // These numbers lie among or next to assigned APIDs. They must give an empty result, which
    // differs from the undefined type that -1 gives.
    for (int64_t apid : {0x580, 0x562, 0x581, 0x58B, 0x58D, 0x58F, 0x591}) EXPECT_FALSE(RumaPacketTypes::fromAPID(apid)) << apid;

    // A start word is the APID with bit 0x0800, the CCSDS secondary header flag, set: 0x590 gives
    // 0x0D90. There are thirteen words for fourteen types, as undefined adds none.
    const auto& words = RumaPacketTypes::startWords();
    ASSERT_EQ(words.size(), 13u);
    EXPECT_EQ(words.front(), 0x0D60);
    EXPECT_EQ(words[4], 0x0D84);
    EXPECT_EQ(words.back(), 0x0D90);
    EXPECT_EQ(RumaPacketTypes::allTypes().size(), 14u);
    EXPECT_EQ(RumaPacketTypes::allTypes().front(), RumaPacketType::undefined);

    EXPECT_EQ(RumaPacketTypes::fromName("Flash Table"), RumaPacketType::ftable);
    EXPECT_FALSE(RumaPacketTypes::fromName("flash table"));
    EXPECT_FALSE(RumaPacketTypes::fromName("RUMA Flash Table pkt"));
    EXPECT_EQ(RumaPacketTypes::fromName("Undefined"), RumaPacketType::undefined);
    EXPECT_EQ(description(RumaPacketType::sciData), "(APID: 0x590) RUMA science transfer packets");
    EXPECT_EQ(name(RumaPacketType::adcReg), "ADC Register Dump");
}

TEST(RumaPacketType, PredicatesAndSyncPatterns) {
    struct Case { RumaPacketType type; bool science, catalog, housekeeping, memory, log; uint16_t sync; };
    using T = RumaPacketType;
    // Each type except undefined has exactly one flag set, and none is a catalog type. Sync
    // patterns are not unique: 0x7777 and 0x3333 each serve three types, and autonomy shares
    // 0x0000 with undefined, so a pattern alone cannot name the type.
    const Case cases[] = {
        {T::undefined, false, false, false, false, false, 0x0000},
        {T::autonomy, false, false, true, false, false, 0x0000},
        {T::analogHK, false, false, true, false, false, 0x5555},
        {T::evtlog, false, false, false, false, true, 0x2222},
        {T::pmlog, false, false, false, false, true, 0x1111},
        {T::cmdlog, false, false, false, false, true, 0x8888},
        {T::hw, false, false, true, false, false, 0x9999},
        {T::sw, false, false, true, false, false, 0xAAAA},
        {T::dump, false, false, false, true, false, 0x7777},
        {T::ftable, false, false, false, true, false, 0x7777},
        {T::dwell, false, false, false, true, false, 0x7777},
        {T::evtmsg, false, false, false, false, true, 0x3333},
        {T::adcReg, false, false, false, true, false, 0x3333},
        {T::sciData, true, false, false, false, false, 0x3333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shortName(c.type));
        EXPECT_EQ(isScience(c.type), c.science);
        EXPECT_EQ(isCatalog(c.type), c.catalog);
        EXPECT_EQ(isHousekeeping(c.type), c.housekeeping);
        EXPECT_EQ(isMemory(c.type), c.memory);
        EXPECT_EQ(isLog(c.type), c.log);
        EXPECT_EQ(syncPattern(c.type), c.sync);
    }
}

TEST(QORPacketType, NumbersNamesAndStartWords) {
    using T = QORPacketType;
    EXPECT_EQ(QORPacketTypes::fromRawValue(29), T::hkhist);
    EXPECT_EQ(QORPacketTypes::fromRawValue(32), T::mro);
    EXPECT_FALSE(QORPacketTypes::fromRawValue(3));
    EXPECT_EQ(QORPacketTypes::fromRawValue(-1), T::undefined);

    EXPECT_EQ(QORPacketTypes::fromName("HK"), T::hk);
    EXPECT_EQ(QORPacketTypes::fromName("HKHist"), T::hkhist);
    // The lookup wants the exact spelling HKHist, even though the packet name checked below writes
    // it as HKHIST.
    EXPECT_FALSE(QORPacketTypes::fromName("HKHIST"));
    EXPECT_FALSE(QORPacketTypes::fromName("QOR HK Packet"));
    EXPECT_EQ(QORPacketTypes::fromName("Undefined"), T::undefined);
    EXPECT_EQ(QORPacketTypes::fromName("Zero Length"), T::zeroLength);

    EXPECT_EQ(shortName(T::undefined), "Undefined");
    EXPECT_EQ(packetName(T::undefined), "Undefined");
    EXPECT_EQ(description(T::hk), "QOR HK Packet");
    EXPECT_EQ(packetName(T::hkhist), "QOR HKHIST Packet");

    EXPECT_EQ(QORPacketTypes::allTypes().size(), 13u);
    EXPECT_EQ(QORPacketTypes::allTypes().back(), T::hkhist);
    // The list ends with 29 for hkhist after 32, just as allTypes ends with hkhist. It is not
    // sorted, so a binary search on it would fail.
    const std::vector<uint16_t> expected{0, 1, 2, 4, 8, 12, 13, 14, 15, 16, 32, 29};
    EXPECT_EQ(QORPacketTypes::startWords(), expected);

    // This loop and the next name all thirteen types between them, so a new type needs a place in
    // one of them. The types sci2hk, sci3hk and sci4hk count as science despite the hk in their
    // names.
    for (T type : {T::science, T::hrd, T::science2, T::science3, T::sci2hk, T::sci3hk, T::science4, T::sci4hk})
        EXPECT_TRUE(isScience(type)) << shortName(type);
    for (T type : {T::hk, T::mro, T::zeroLength, T::undefined, T::hkhist}) EXPECT_FALSE(isScience(type)) << shortName(type);
    EXPECT_TRUE(isHousekeeping(T::hkhist));
    EXPECT_TRUE(isMemory(T::mro));
    for (T type : QORPacketTypes::allTypes()) EXPECT_FALSE(isCatalog(type) || isLog(type));

    // The draw is random, so the fifty rounds check that nothing outside these three types comes
    // up, not that each of them does.
    for (int i = 0; i < 50; ++i) {
        T drawn = QORPacketTypes::random();
        EXPECT_TRUE(drawn == T::hk || drawn == T::hrd || drawn == T::mro);
    }
}

TEST(PacketType, HoldsATypeOfAnyFamily) {
    const std::vector<PacketType> firstPackets{RumaPacketType::hw, QORPacketType::hk};
    EXPECT_EQ(firstPackets[0].instrumentType(), InstrumentType::ruma);
    EXPECT_EQ(firstPackets[0].startWord(), 0x0D85);
    EXPECT_TRUE(firstPackets[0].isHousekeeping());
    EXPECT_EQ(firstPackets[0].as<RumaPacketType>(), RumaPacketType::hw);
    // Asking for the other family gives an empty result, not a converted value, so as also tells
    // which family is held.
    EXPECT_FALSE(firstPackets[0].as<QORPacketType>());
    EXPECT_EQ(firstPackets[1].startWord(), 2);
    EXPECT_EQ(firstPackets[1].name(), "HK");
    EXPECT_FALSE(firstPackets[0] == firstPackets[1]);
    EXPECT_TRUE(PacketType(QORPacketType::hk) == firstPackets[1]);
    EXPECT_EQ(PacketTypes::named<QORPacketType>("MRO"), QORPacketType::mro);
}

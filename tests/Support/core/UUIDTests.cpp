/*
 * Checks how UUID values are generated, printed and parsed. Fresh identifiers are tested for their
 * fixed version and variant bits, for repeats within and across threads, and for bias in the
 * remaining bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

#include "Support/core/values/UUID.hpp"

using Support::UUID;

TEST(UUID, FreshIdentifiersAreVersion4AndDistinct) {
    std::set<UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID id;
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(id).second);
    }
    // Every thread draws from a generator of its own, seeded apart.
    std::vector<UUID> drawn(8, UUID::nil());
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that no longer grows, so no lock is
    // needed.
    for (auto& slot : drawn) threads.emplace_back([&slot] { slot = UUID(); });
    for (auto& thread : threads) thread.join();
    for (const auto& id : drawn) EXPECT_TRUE(seen.insert(id).second);
}

TEST(UUID, RandomBitsAreBalanced) {
    // Each of the 122 random bits is set in about half of 4000 identifiers
    // (a stuck or short-period generator fails by far).
    std::array<int, 128> ones{};
    constexpr int count = 4000;
    for (int i = 0; i < count; ++i) {
        const UUID id;
        // Bit 0 is the top bit of byte 0; bit 50 is byte 6 shifted right by 5.
        for (int bit = 0; bit < 128; ++bit) ones[bit] += (id.bytes()[bit / 8] >> (7 - bit % 8)) & 1;
    }
    for (int bit = 0; bit < 128; ++bit) {
        if (bit / 8 == 6 && bit % 8 < 4) continue; // version
        if (bit / 8 == 8 && bit % 8 < 2) continue; // variant
        // A fair bit's standard deviation here is about 32, so 200 leaves over six of them for
        // chance.
        EXPECT_NEAR(ones[bit], count / 2, 200) << "bit " << bit;
    }
}

TEST(UUID, TextRoundTripIsUpperCase) {
    const auto id = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(UUID::parse(id->uuidString()), id);
}

TEST(UUID, RejectsMalformedText) {
    // Empty, no hyphens, one digit short, a non-hex digit, and a plus for the first hyphen.
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8+C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(UUID::parse(text)) << text;
}

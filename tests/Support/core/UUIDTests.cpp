#include <gtest/gtest.h>

#include <set>

#include "Support/core/UUID.hpp"

using Support::UUID;

TEST(UUID, FreshIdentifiersAreVersion4AndDistinct) {
    std::set<UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID id;
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(UUID, TextRoundTripIsUpperCase) {
    const auto id = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(UUID::parse(id->uuidString()), id);
}

TEST(UUID, RejectsMalformedText) {
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8+C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(UUID::parse(text)) << text;
}

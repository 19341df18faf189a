/*
 * Pins down the JSON form of the account records and the arithmetic around them. JSON texts go
 * through the decoding helper and the results are compared as values, while rejected texts are
 * judged by the kind or the path of their decoding error. Encoded records are compared as text or
 * by their keys, so a renamed, added or dropped key shows up. The permission tests treat one
 * 64-bit mask both as a number and as a list of names. A small local type stands in for content
 * whose conversion can fail.
 */
#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/AccessTokenDTO.hpp"
#include "remote-model/ContentConvertable.hpp"
#include "remote-model/HaldenModelsError.hpp"
#include "remote-model/PageDTO.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;
using Kind = Support::DecodingError::Kind;
using Option = HaldenPermissionsOption;

// When a record holds names, they decide the mask and rawValue is not used; rawValue counts only
// where the names are absent.
TEST(HaldenPermissions, DecodesNamesOverMask) {
    struct Case {
        const char* json;
        uint64_t mask;
        std::vector<std::string> descriptions;
    };
    // The bits are 1, 2, 4, 8 and 16 in the order of the last row's names. So 3 is 1 + 2 and gives
    // two names, while "haldenDropPermission" beats a rawValue of 3 and gives 16. Unknown or
    // wrongly cased names add nothing, a repeated name counts once, and an empty list beats 31 and
    // gives 0. Bits without a name, as in 96 = 32 + 64, stay in the mask.
    const Case cases[] = {
        {R"({"rawValue":3})", 3, {"qorReadPermission", "haldenReadPermission"}},
        {R"({"rawValue":3,"descriptions":["haldenDropPermission"]})", 16, {"haldenDropPermission"}},
        {R"({"descriptions":["haldenWritePermission","owner","haldenWritePermission"]})", 8, {"haldenWritePermission"}},
        {R"({"descriptions":["HaldenWritePermission"]})", 0, {}},
        {R"({"rawValue":31,"descriptions":[]})", 0, {}},
        {R"({"rawValue":96})", 96, {}},
        {R"({"rawValue":18446744073709551615})",
         UINT64_MAX,
         {"qorReadPermission", "haldenReadPermission", "haldenUpdatePermission", "haldenWritePermission",
          "haldenDropPermission"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto permissions = decode<HaldenPermissions>(c.json);
        EXPECT_EQ(permissions.rawValue(), c.mask);
        EXPECT_EQ(permissions.descriptions(), c.descriptions);
    }
    // Emptiness goes by the mask, not by the names: 96 has no name and is still not empty.
    const auto unnamed = decode<HaldenPermissions>(R"({"rawValue":96})");
    EXPECT_FALSE(unnamed.isEmpty());
    EXPECT_EQ(encode(unnamed), R"({"descriptions":[],"rawValue":96})");

    // Neither key, a null list despite a good rawValue, a list of the wrong type, a negative mask,
    // 2^64 (one above the largest mask) and a bare number.
    for (const char* bad : {R"({})", R"({"descriptions":null,"rawValue":1})", R"({"descriptions":"x"})",
                            R"({"rawValue":-1})", R"({"rawValue":18446744073709551616})", R"(3)"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(decodingError<HaldenPermissions>(bad));
    }
    EXPECT_EQ(decodingError<HaldenPermissions>("{}")->kind(), Kind::keyNotFound);
}

TEST(HaldenPermissions, SetOperations) {
    // Given as drop, read, but described in the order of the bits: 16 + 1 = 17.
    HaldenPermissions permissions{Option::haldenDropPermission, Option::qorReadPermission};
    EXPECT_EQ(permissions.rawValue(), 17u);
    EXPECT_EQ(permissions.descriptions(), (std::vector<std::string>{"qorReadPermission", "haldenDropPermission"}));
    // Options are joined as bits, not added: the same one twice stays 16.
    EXPECT_EQ(HaldenPermissions::from(std::vector{Option::haldenDropPermission, Option::haldenDropPermission}),
              HaldenPermissions(16));

    // 97 is 1 + 32 + 64. Setting the names replaces the whole mask, so the unnamed bits go as
    // well, and "nobody" adds nothing.
    HaldenPermissions mixed(97);
    mixed.setDescriptions({"qorReadPermission", "nobody"});
    EXPECT_EQ(mixed.rawValue(), 1u);

    // The mask goes from 17 to 19 with the first insert, and the second changes nothing. Removing
    // a permission that is not held returns no value.
    EXPECT_TRUE(permissions.insert(Option::haldenReadPermission).first);
    EXPECT_FALSE(permissions.insert(Option::haldenReadPermission).first);
    EXPECT_FALSE(permissions.remove(Option::haldenWritePermission));
    EXPECT_EQ(permissions.rawValue(), 19u);
    EXPECT_EQ(permissions.remove(Option::qorReadPermission), Option::qorReadPermission);
    // update returns the member that was there before: none the first time, the option itself the
    // second. The mask is now 19 - 1 + 4 = 22.
    EXPECT_FALSE(permissions.update(Option::haldenUpdatePermission));
    EXPECT_EQ(permissions.update(Option::haldenUpdatePermission), Option::haldenUpdatePermission);
    EXPECT_EQ(permissions.rawValue(), 22u);
    EXPECT_TRUE(HaldenPermissions{Option::haldenReadPermission}.isSubset(permissions));
    EXPECT_TRUE(permissions.isDisjoint(HaldenPermissions{Option::qorReadPermission}));
    // 22 without 2 and 4 leaves 16.
    EXPECT_EQ(permissions.subtracting(HaldenPermissions(6)).rawValue(), 16u);
}

TEST(AccountRecords, TokensDecodeStrictlyAndWriteNoNull) {
    // expiresAt counts milliseconds since 1970, so 1700000000000 is 1700000000 seconds.
    const auto token = decode<AccessTokenDTO>(R"({"accessToken":"t","issuer":"halden","expiresAt":1700000000000})");
    EXPECT_EQ(token.expiresAt.iso8601String(), "2023-11-14T22:13:20Z");
    EXPECT_EQ(token.issuer, "halden");
    EXPECT_EQ(decodingError<AccessTokenDTO>(R"({"accessToken":"t","expiresAt":1})")->kind(), Kind::keyNotFound);
    EXPECT_EQ(decodingError<AccessTokenDTO>(R"({"accessToken":"t","expiresAt":"2023-11-14","issuer":"i"})")->kind(),
              Kind::typeMismatch);

    // A missing token and a null one both decode to no token, and a name or its bit gives the same
    // permissions. Written back, the token key is left out.
    for (const char* json :
         {R"({"validUntil":0,"permissions":{"descriptions":["haldenReadPermission"]},"superuser":false})",
          R"({"validUntil":0,"permissions":{"rawValue":2},"superuser":false,"token":null})"}) {
        SCOPED_TRACE(json);
        const auto registration = decode<RegistrationTokenDTO>(json);
        EXPECT_FALSE(registration.token);
        EXPECT_EQ(registration.permissions.rawValue(), 2u);
        EXPECT_EQ(keysOf(encode(registration)), "permissions,superuser,validUntil");
    }
    EXPECT_TRUE(decodingError<RegistrationTokenDTO>(R"({"validUntil":0,"permissions":2,"superuser":false})"));

    // An empty string, unlike a missing token, is still written.
    EXPECT_EQ(encode(UserContent{"u", ""}), R"({"name":"u","password":""})");
}

TEST(PageDTO, PagesAndPageCount) {
    const auto page = decode<PageDTO<UserContent>>(
        R"({"items":[{"name":"a","password":"b"}],"metadata":{"page":1,"per":25,"total":101}})");
    EXPECT_EQ(page.items.size(), 1u);
    // 101 items at 25 a page fill four pages and leave one item for a fifth.
    EXPECT_EQ(page.metadata.pageCount(), 5);
    EXPECT_TRUE(decode<PageDTO<UserContent>>(R"({"items":[],"metadata":{"page":1,"per":1,"total":0}})").items.empty());
    EXPECT_EQ(decodingError<PageDTO<UserContent>>(R"({"items":[]})")->kind(), Kind::keyNotFound);
    // The path names the object that lacks the key, not the missing key "total".
    EXPECT_EQ(decodingError<PageDTO<UserContent>>(R"({"items":[],"metadata":{"page":1,"per":1}})")
                  ->codingPath()
                  .description(),
              "metadata");

    constexpr int64_t max = INT64_MAX, min = INT64_MIN;
    // Total, items per page, expected pages, rounded up. A total or page size of zero or below
    // gives 0. The rows near the limits catch a sum such as total + per - 1, which would overflow
    // for max and max; max is odd, so halving it rounds up to max / 2 + 1.
    const std::tuple<int64_t, int64_t, int64_t> counts[] = {
        {101, 25, 5}, {100, 25, 4},  {0, 25, 0},    {3, 25, 1},    {1, 0, 0},
        {5, -3, 0},   {-5, 3, 0},    {max, 1, max}, {max, max, 1}, {max, 2, max / 2 + 1},
        {min, 1, 0},  {max, min, 0}, {1, max, 1},
    };
    for (const auto& [total, per, expected] : counts)
        EXPECT_EQ((PageMetadata{1, per, total}.pageCount()), expected) << total << " / " << per;
}

namespace {

struct Sample {
    struct Content {
        std::string name;
        static constexpr auto fields() { return std::tuple(field("name", &Content::name)); }
    };
    // Set to false, it makes content() throw instead of returning a half-built value.
    bool resolvable = true;
    Content content() const {
        if (!resolvable)
            throw HaldenModelsError::contentConversionFailed(std::string(contentName()), "material not found");
        return {"x"};
    }
    static std::string_view contentName() { return "Sample"; }
};
// Checked at compile time: Sample meets the concept, and the plain record UserContent must not.
static_assert(ContentConvertable<Sample>);
static_assert(!ContentConvertable<UserContent>);

} // namespace

TEST(ContentConvertable, FailedConversionIsAnErrorTheCallerSees) {
    EXPECT_EQ(encode(Sample{}.content()), R"({"name":"x"})");
    try {
        (void)Sample{false}.content();
        // Reached only when content() did not throw.
        FAIL();
    } catch (const HaldenModelsError& error) {
        EXPECT_EQ(error.caseName(), "contentConversionFailed");
        EXPECT_STREQ(error.what(), "Sample could not be built: material not found");
    }
}

/*
 * Pins percent encoding and its reverse: encoding works byte by byte with uppercase hex digits,
 * and decoding returns nullopt for a malformed escape instead of a partial text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Support/core/values/PercentCoding.hpp"

TEST(PercentCoding, EncodesAllButUnreservedBytesAndSlashes) {
    EXPECT_EQ(Support::percentEncoded("/Data/run_1-a.b~c"), "/Data/run_1-a.b~c");
    // The two UTF-8 bytes C3 A9 give two escapes, and % itself becomes %25.
    EXPECT_EQ(Support::percentEncoded("/a b/\xC3\xA9%:?#"), "/a%20b/%C3%A9%25%3A%3F%23");
    // Without the length 2 the string would end at the NUL and be empty.
    EXPECT_EQ(Support::percentEncoded(std::string("\0\xFF", 2)), "%00%FF");
    // Punctuation kept on request, nothing else.
    EXPECT_EQ(Support::percentEncoded("/a:b@c d", ":@/"), "/a:b@c%20d");
    EXPECT_EQ(Support::percentEncoded("a.b", ""), "a%2Eb");
}

TEST(PercentCoding, DecodesEitherCaseAndRefusesCutOrWrongEscapes) {
    const struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"/a%20b/%C3%A9", "/a b/\xC3\xA9"},
        {"%3a%3A", "::"},
        {"plain", "plain"},
        {"", ""},
        {"run%2", std::nullopt},
        {"run%", std::nullopt},
        {"%G0", std::nullopt},
        {"%0g", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Support::percentDecoded(c.text), c.decoded) << c.text;
}

#include <gtest/gtest.h>

#include <string>

#include "Support/formatting/CanonicalEquivalence.hpp"

TEST(CanonicalEquivalence, ComparesTextsInComposedForm) {
    struct Case {
        std::string a, b;
        bool equivalent;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Cafe\xCC\x81", true},            // é as one code point and as e + combining acute
        {"\xE2\x84\xAA", "K", true},                      // Kelvin sign
        {"\xE2\x84\xAB", "\xC3\x85", true},               // Ångström sign and Å
        {"o\xCC\x88\xCC\xA3", "o\xCC\xA3\xCC\x88", true}, // combining marks in either order
        {"Diffuse", "Diffuse", true},
        {"Diffuse", "diffuse", false},
        {"Cafe", "Caf\xC3\xA9", false},
        {"\xFF", "\xFE", false}, // ill-formed bytes are no text to compose
        {"\xFF", "\xFF", true},
        {"\xEF\xBF\xBD", "\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Support::canonicallyEquivalent(c.a, c.b), c.equivalent) << c.a << " / " << c.b;
        EXPECT_EQ(Support::canonicallyEquivalent(c.b, c.a), c.equivalent) << c.b << " / " << c.a;
    }
    EXPECT_EQ(Support::canonicalComposition("Cafe\xCC\x81"), "Caf\xC3\xA9");
    EXPECT_EQ(Support::canonicalComposition("\xE2\x84\xAA"), "K");
    EXPECT_EQ(Support::canonicalComposition("plain"), "plain");
}

/*
 * Checks that texts compare equal when they are canonically equivalent in Unicode, and that
 * composition yields NFC. Two tables of pairs are run through canonicallyEqual in both directions;
 * the first also goes through CanonicalText, which is built from one text and then matched against
 * the other. Ill-formed UTF-8 has no composed form, so such texts are equal only when their bytes
 * are the same.
 */
#include <gtest/gtest.h>

#include "Support/formatting/CanonicalText.hpp"

using Support::canonicalComposition;
using Support::canonicallyEqual;
using Support::CanonicalText;

namespace {

struct EqualityCase {
    const char* what;
    std::string a, b;
    bool equal;
};
// Canonical equivalence joins different spellings of one character but leaves compatibility forms
// apart, so the fi ligature is not "fi". The ill-formed cases guard against replacing bad bytes
// with U+FFFD before comparing, which would make 0xFF and 0xFE equal.
const EqualityCase equalityCases[] = {
    {"ASCII", "Fe", "Fe", true},
    {"letter case counts", "Fe", "fe", false},
    {"white space counts", "Fe", "Fe ", false},
    {"precomposed and combining", "r\u00E9sum\u00E9", "re\u0301sume\u0301", true},
    {"a singleton that decomposes to ASCII", "K", "\u212A", true},
    {"the Angstrom sign", "\u212B", "\u00C5", true},
    {"combining marks reordered", "s\u0323\u0307", "s\u0307\u0323", true},
    {"marks composed into one letter", "\u1E69", "s\u0307\u0323", true},
    {"Hangul syllable and its jamo", "\uAC00", "\u1100\u1161", true},
    {"a compatibility ligature is another text", "\uFB01", "fi", false},
    {"superscripts stay superscripts", "Fe\u207A\u207A", "Fe++", false},
    {"different marks", "e\u0301", "e\u0300", false},
    {"the same ill-formed bytes", "\xFF\xFE", "\xFF\xFE", true},
    {"two ill-formed texts that would both become U+FFFD", "\xFF", "\xFE", false},
    {"ill-formed bytes and the replacement character", "\xFF", "\uFFFD", false},
    {"a cut sequence", "\xC3", "\u00C3", false},
    {"empty", "", "", true},
};

} // namespace

TEST(CanonicalText, EqualWhenCanonicallyEquivalent) {
    for (const auto& c : equalityCases) {
        // Adds the case's description to a failure message, since the expectations in the loop do
        // not print it.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal);
        EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal);
        const CanonicalText a(c.a), b(c.b);
        EXPECT_EQ(a.matches(c.b), c.equal);
        EXPECT_EQ(b.matches(c.a), c.equal);
    }
}

TEST(CanonicalText, CompositionIsNFC) {
    EXPECT_EQ(canonicalComposition("re\u0301sume\u0301"), "r\u00E9sum\u00E9");
    EXPECT_EQ(canonicalComposition("\u212B"), "\u00C5");
    EXPECT_EQ(canonicalComposition("s\u0307\u0323"), "\u1E69");
    EXPECT_EQ(canonicalComposition("plain"), "plain");
    // Failure is nullopt and not an empty string, which would be a valid composition of empty
    // text.
    EXPECT_EQ(canonicalComposition("\xFF"), std::nullopt);
}

TEST(CanonicalText, EquivalenceTable) {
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
        EXPECT_EQ(Support::canonicallyEqual(c.a, c.b), c.equivalent) << c.a << " / " << c.b;
        EXPECT_EQ(Support::canonicallyEqual(c.b, c.a), c.equivalent) << c.b << " / " << c.a;
    }
    // With value_or a failed composition shows up as a plain mismatch against the expected text.
    EXPECT_EQ(Support::canonicalComposition("Cafe\xCC\x81").value_or(""), "Caf\xC3\xA9");
    EXPECT_EQ(Support::canonicalComposition("\xE2\x84\xAA").value_or(""), "K");
    EXPECT_EQ(Support::canonicalComposition("plain").value_or(""), "plain");
}

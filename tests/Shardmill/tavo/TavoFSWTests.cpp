/*
 * Checks how TAVO flight software versions are looked up, listed, described and coded. There are
 * two kinds of access: the lookups by number or display name accept only supported versions and
 * throw otherwise, while raw values and JSON accept any version that exists. Version 7 is where
 * they differ, so it appears in most of the tests. The helper runs a lookup that must fail and
 * hands back the error's detail text for comparison.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Shardmill;

namespace {

// The detail text of the unsupportedFSW error `body` throws.
template <typename Body>
std::string refusal(Body body) {
    try {
        body();
    } catch (const ShardmillError& error) {
        // These are non-fatal checks, so the text is still returned and compared when the case or
        // the instrument is wrong.
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
        EXPECT_EQ(error.instrument(), InstrumentType::tavo);
        return error.text();
    }
    // When nothing was thrown, the failure is recorded here and the empty return value merely lets
    // the caller carry on.
    ADD_FAILURE() << "no error";
    return {};
}

} // namespace

// All three lookups refuse version 7 with a sentence as detail text, where other unsupported
// numbers give just the number. The raw value, the description and the folder name still work, so
// existing records of that version can be named.
TEST(TavoFSW, VersionSevenIsKnownButRefused) {
    EXPECT_EQ(refusal([] { TavoFSWs::fromFSWDescription("FSW version 7"); }), "FSW version 7 is not supported yet!");
    EXPECT_EQ(refusal([] { TavoFSWs::fromVersionNumber(7); }), "FSW version 7 is not supported yet!");
    EXPECT_EQ(refusal([] { FSW::fromFSWDescription<TavoFSW>("FSW version 7"); }),
              "FSW version 7 is not supported yet!");
    EXPECT_EQ(TavoFSWs::fromRaw(7), TavoFSW::version7);
    EXPECT_EQ(fswDescription(TavoFSW::version7), "FSW version 7");
    EXPECT_EQ(xmlFolderName(TavoFSW::version7), "FSW 7");
    try {
        TavoFSWs::fromVersionNumber(7);
    } catch (const ShardmillError& error) {
        // what() puts its own prefix in front of the detail text, which is why "FSW version"
        // occurs twice.
        EXPECT_STREQ(error.what(), "Unsupported TAVO FSW version FSW version 7 is not supported yet!");
    }
}

// Number 0 is read as version 1. Above the known range the detail text is the plain number, tried
// just past the last version and at the 16-bit maximum.
TEST(TavoFSW, LookupByVersionNumber) {
    EXPECT_EQ(TavoFSWs::fromVersionNumber(0), TavoFSW::version1);
    EXPECT_EQ(TavoFSWs::fromVersionNumber(1), TavoFSW::version1);
    EXPECT_EQ(TavoFSWs::fromVersionNumber(6), TavoFSW::version6);
    EXPECT_EQ(TavoFSWs::fromVersionNumber(8), TavoFSW::version8);
    EXPECT_EQ(TavoFSWs::fromVersionNumber(9), TavoFSW::version9);
    EXPECT_EQ(refusal([] { TavoFSWs::fromVersionNumber(10); }), "10");
    EXPECT_EQ(refusal([] { TavoFSWs::fromVersionNumber(65535); }), "65535");
}

TEST(TavoFSW, LookupByDisplayNameIsExact) {
    EXPECT_EQ(TavoFSWs::fromFSWDescription("FSW version 3"), TavoFSW::version3);
    // Differences in case, a trailing space or a leading zero are enough to refuse a name, and the
    // error repeats the text exactly as given.
    for (const char* text : {"fsw version 3", "FSW version 3 ", "FSW version 03", ""})
        EXPECT_EQ(refusal([&] { TavoFSWs::fromFSWDescription(text); }), text);
}

// Version 7 is missing from the display names and supported versions but counted among all cases,
// hence 8 and 9.
TEST(TavoFSW, ListsFoldersAndDefaults) {
    const std::vector<std::string> expected{"FSW version 1", "FSW version 2", "FSW version 3", "FSW version 4",
                                            "FSW version 5", "FSW version 6", "FSW version 8", "FSW version 9"};
    EXPECT_EQ(TavoFSWs::supportedDisplayNames(), expected);
    EXPECT_EQ(FSW::allFSWDescriptions<TavoFSW>(), expected);
    EXPECT_EQ(TavoFSWs::supportedVersions().size(), 8u);
    EXPECT_EQ(TavoFSWs::allCases().size(), 9u);
    // Early versions share the folder of version 6, so a folder name does not identify a version.
    for (auto version : {TavoFSW::version1, TavoFSW::version4, TavoFSW::version6})
        EXPECT_EQ(xmlFolderName(version), "FSW 6");
    EXPECT_EQ(xmlFolderName(TavoFSW::version9), "FSW 9");
    EXPECT_EQ(FSW::xmlRootFolderName<TavoFSW>(), "TAVO Packet XMLs");
    EXPECT_EQ(FSW::defaultVersion<TavoFSW>(), TavoFSW::version9);
    EXPECT_EQ(FSW::defaultVersionNumber<TavoFSW>(), 9);
    EXPECT_EQ(FSW::currentVersionNumber<TavoFSW>(), 9);
    EXPECT_LT(TavoFSW::version3, TavoFSW::version5);
    EXPECT_EQ(rawValue(TavoFSW::version8), 8);
}

// The version is presented as a state: it has a text and a raw number, while the double and bool
// values stay empty.
TEST(TavoFSW, InstrumentValue) {
    const auto value = instrumentValue(TavoFSW::version8);
    EXPECT_EQ(value.type, InstrumentValue::InstrumentValueType::state);
    EXPECT_EQ(value.name, "FSW");
    EXPECT_EQ(value.stringValue, "FSW version 8");
    EXPECT_EQ(value.rawValue, 8);
    EXPECT_EQ(value.rawName, "tavoFSW");
    EXPECT_EQ(value.formatter, InstrumentValue::InstrumentValueFormatter::none);
    EXPECT_FALSE(value.doubleValue);
    EXPECT_FALSE(value.boolValue);
}

// JSON follows the enumeration rather than the lookup rules. So 7 decodes although the lookups
// refuse it, and 0 fails although fromVersionNumber reads it as version 1.
TEST(TavoFSW, CodedAsItsNumber) {
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector{TavoFSW::version9}), "[9]");
    EXPECT_EQ(Support::JSONDecoder().decode<std::vector<TavoFSW>>("[7]"), std::vector{TavoFSW::version7});
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<TavoFSW>>("[0]"), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<TavoFSW>>("[10]"), Support::DecodingError);
}

/*
 * Checks how flight software versions translate between enum, number, description and folder name,
 * for Ruma with its single version and Qor with eleven. Lookups by number give an empty result for
 * an unknown version, while RumaFSWs::fromVersion and the lookups by description throw an error
 * whose text repeats the input.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"

using namespace Shardmill;

namespace {
// Returns the message of the expected error so that callers can compare it. Without a throw it
// records a failure and returns an empty string; an exception of another type passes through to
// the test framework.
template <typename F>
std::string unsupportedText(F&& call) {
    try {
        call();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
        return error.what();
    }
    ADD_FAILURE() << "no error thrown";
    return {};
}
} // namespace

TEST(RumaFSW, OneVersion) {
    EXPECT_EQ(FSW::fswDescription(RumaFSW::version9), "FSW version 9");
    EXPECT_EQ(FSW::xmlFolderName(RumaFSW::version9), "FSW 9");
    EXPECT_EQ(FSW::xmlRootFolderName<RumaFSW>(), "RUMA Packet XMLs");
    EXPECT_EQ(FSW::allFSWDescriptions<RumaFSW>(), std::vector<std::string>{"FSW version 9"});
    EXPECT_EQ(FSW::defaultVersionNumber<RumaFSW>(), 9);
    EXPECT_EQ(FSW::currentVersionNumber<RumaFSW>(), 9);
    EXPECT_EQ(FSW::fromVersionNumber<RumaFSW>(9), RumaFSW::version9);
    EXPECT_FALSE(FSW::fromVersionNumber<RumaFSW>(8));
    EXPECT_EQ(RumaFSWs::fromVersion(9), RumaFSW::version9);
    EXPECT_EQ(FSW::fromFSWDescription<RumaFSW>("FSW version 9"), RumaFSW::version9);

    EXPECT_EQ(unsupportedText([] { RumaFSWs::fromVersion(10); }), "Unsupported RUMA FSW version 10");
    // "FSW 9" is the folder name, not the description, and is therefore refused.
    EXPECT_EQ(unsupportedText([] { FSW::fromFSWDescription<RumaFSW>("FSW 9"); }), "Unsupported RUMA FSW version FSW 9");
}

TEST(QorFSW, ElevenVersionsWithDefaultTen) {
    EXPECT_FALSE(FSW::fromVersionNumber<QorFSW>(0));
    // For Qor the number is a position in the list, not the release: 11 stands for 10.4, and 0 and
    // 12 lie just outside.
    EXPECT_EQ(FSW::fromVersionNumber<QorFSW>(11), QorFSW::version10_4);
    EXPECT_FALSE(FSW::fromVersionNumber<QorFSW>(12));
    EXPECT_EQ(FSW::fromFSWDescription<QorFSW>("FSW 10.0"), QorFSW::version10_0);
    // The order follows the enum; compared as text, "FSW 9.2.4" would come after "FSW 10.0".
    EXPECT_LT(QorFSW::version9_2_4, QorFSW::version10_0);
    // The default is 10 although the newest entry is 11, so it cannot be taken from the end of the
    // list.
    EXPECT_EQ(FSW::defaultVersionNumber<QorFSW>(), 10);
    EXPECT_EQ(FSW::currentVersionNumber<QorFSW>(), 10);
    EXPECT_EQ(FSW::versionNumber(FSW::allCases<QorFSW>().back()), 11);
    EXPECT_EQ(FSW::xmlRootFolderName<QorFSW>(), "");
    EXPECT_FALSE(FSW::xmlFolderName(QorFSW::version8_0));

    const auto texts = FSW::allFSWDescriptions<QorFSW>();
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts.front(), "FSW 7.0");
    EXPECT_EQ(texts[6], "FSW 9.0.2");
    EXPECT_EQ(texts.back(), "FSW 10.4");

    // The description must match exactly: another wording, lower case, a doubled space and a
    // dropped ".0" are all refused.
    for (const char* text : {"FSW version 9", "fsw 10.0", "FSW  10.0", "FSW 10"})
        EXPECT_EQ(unsupportedText([&] { FSW::fromFSWDescription<QorFSW>(text); }),
                  std::string("Unsupported QOR FSW version ") + text);
}

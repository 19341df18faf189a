/*
 * Checks the text, the JSON form and the failures of ProcessingIssues, a case number paired with a
 * free text. The first test builds values directly and reads their description; the others go
 * through the JSON coders. Two kinds of failure are kept apart: an unknown case number throws
 * ProcessingIssues::CodingError, a missing or mistyped key Support::DecodingError.
 */
#include <string>

#include <gtest/gtest.h>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "events/records/ProcessingIssues.hpp"

namespace {

using Events::ProcessingIssues;
using Case = ProcessingIssues::Case;

TEST(ProcessingIssues, DescriptionsArePrefixAndParticulars) {
    const std::pair<Case, std::string> cases[] = {
        {Case::fragmentMergingError, "Event data fragment merging error: 17"},
        {Case::invalidEventContent, "Invalid event data container  17"},
        {Case::wrongEventNumber, "Wrong Event Nymber: 17"},
        {Case::wrongPacketMetadata, "Wrong packet metadata 17"},
        {Case::wrongPacketSyncPattern, "Wrong packet metadata 17"},
        {Case::wrongTavoDataContent, "Wrong packet sync pattern 17"},
        {Case::wrongTavoDataType, "Wrong TAVO Science Data Type 17"},
    };
    for (const auto& [issue, text] : cases)
        EXPECT_EQ(ProcessingIssues(issue, "17").description(), text);
    EXPECT_EQ(ProcessingIssues(Case::riceDecodingError, "").description(), "Rice decoding failed: ");
    // Raw numbers 0 to 15 all construct, and 16 is the first one refused. With no particulars the
    // prefix alone remains; it has to end in a space, because the particulars follow it without a
    // separator.
    for (int64_t raw = 0; raw < 16; ++raw) {
        const auto text = ProcessingIssues(raw, "").description();
        EXPECT_EQ(text.back(), ' ') << raw;
    }
}

TEST(ProcessingIssues, KeyedFormCarriesCaseNumberAndText) {
    // The unknown key is skipped on reading, so it is absent from the text encoded below.
    const auto issue = Support::JSONDecoder().decode<ProcessingIssues>(
        R"({"rawValue": 15, "associatedValue": "type 9", "other": true})");
    EXPECT_EQ(issue.issue(), Case::wrongTavoDataType);
    EXPECT_EQ(issue.associatedValue(), "type 9");
    EXPECT_EQ(Support::JSONEncoder().encode(issue), R"({"rawValue":15,"associatedValue":"type 9"})");

    const auto list = Support::JSONDecoder().decode<std::vector<ProcessingIssues>>(
        R"([{"rawValue": 0, "associatedValue": "a"}, {"rawValue": 11, "associatedValue": "b"}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].issue(), Case::wrongPacketCRC);
}

TEST(ProcessingIssues, UnknownCaseNumbersAndBadKeysFail) {
    for (const char* json :
         {R"({"rawValue": 16, "associatedValue": "x"})", R"({"rawValue": -1, "associatedValue": "x"})"})
        EXPECT_THROW(Support::JSONDecoder().decode<ProcessingIssues>(json), ProcessingIssues::CodingError) << json;
    // The second text has an unknown number too, yet the missing associatedValue decides which
    // error is thrown.
    for (const char* json :
         {R"({"associatedValue": "x"})", R"({"rawValue": 16})", R"({"rawValue": "3", "associatedValue": "x"})"})
        EXPECT_THROW(Support::JSONDecoder().decode<ProcessingIssues>(json), Support::DecodingError) << json;
    // One bad element fails the whole list; the valid first one is not returned.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<ProcessingIssues>>(
                     R"([{"rawValue": 0, "associatedValue": "a"}, {"rawValue": 99, "associatedValue": "b"}])"),
                 ProcessingIssues::CodingError);
    EXPECT_THROW(ProcessingIssues(int64_t(16), "x"), ProcessingIssues::CodingError);
}

} // namespace

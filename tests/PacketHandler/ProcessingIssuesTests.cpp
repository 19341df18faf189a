/*
 * Checks how packet failures are turned into stored issues and readable texts. A ProcessingIssues
 * value is read from JSON as a case number with an associated text and must be written back
 * unchanged. Errors of the packet library are converted by processingIssue, which gives no value
 * for those that are not recorded as issues. PacketDataError::from wraps any other exception,
 * choosing its case by the type of the exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "PacketHandler/errors/ProcessingIssues.hpp"
#include "PacketHandler/import/PacketHandlerError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketHandler;
using S = Shardmill::ShardmillError;

TEST(ProcessingIssues, StoredOrdinalsReadWithTheirTexts) {
    struct Case {
        std::string json;
        // No value here means that the case number must be refused.
        std::optional<Events::ProcessingIssues::Case> issue;
        std::string description;
    };
    const Case cases[] = {
        {R"({"rawValue":12,"associatedValue":"abc"})", ProcessingIssueCase::wrongPacketMetadata, "Wrong packet metadata abc"},
        {R"({"rawValue":13,"associatedValue":"abc"})", ProcessingIssueCase::wrongPacketSyncPattern, "Wrong packet metadata abc"},
        {R"({"rawValue":14,"associatedValue":"abc"})", ProcessingIssueCase::wrongDataContent, "Wrong packet sync pattern abc"},
        {R"({"rawValue":15,"associatedValue":"abc"})", ProcessingIssueCase::wrongTavoType, "Wrong TAVO Science Data Type abc"},
        {R"({"rawValue":10,"associatedValue":"3"})", ProcessingIssueCase::wrongEventNumber, "Wrong Event Nymber: 3"},
        {R"({"rawValue":3,"associatedValue":"abc"})", ProcessingIssueCase::invalidEventContent, "Invalid event data container  abc"},
        {R"({"rawValue":16,"associatedValue":"abc"})", std::nullopt, ""},
        {R"({"rawValue":-1,"associatedValue":"abc"})", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // 16, the next number after wrongTavoType (15), and -1 name no case. Decoding throws for
        // them, so there is no value for the checks further down.
        if (!c.issue) {
            EXPECT_THROW(Support::JSONDecoder().decode<ProcessingIssues>(c.json), ProcessingIssues::CodingError);
            continue;
        }
        const auto issue = Support::JSONDecoder().decode<ProcessingIssues>(c.json);
        EXPECT_EQ(issue.issue(), *c.issue);
        EXPECT_EQ(issue.description(), c.description);
        // Comparing with the input text also fixes the key order and the string form of the
        // associated value, so reading and saving an issue leaves stored data as it was.
        EXPECT_EQ(Support::JSONEncoder().encode(issue), c.json);
    }
    // The number 99 is out of range as well, yet the missing key is what gets reported: both keys
    // are read before the number is turned into a case.
    try {
        Support::JSONDecoder().decode<ProcessingIssues>(R"({"rawValue":99})");
        ADD_FAILURE();
    } catch (const Support::DecodingError& error) {
        EXPECT_EQ(error.kind(), Support::DecodingError::Kind::keyNotFound);
    }
}

TEST(ProcessingIssues, FromPacketLibraryErrors) {
    const auto crc = processingIssue(S::wrongPacketCRC("TavoHwPacket"));
    ASSERT_TRUE(crc);
    EXPECT_EQ(crc->issue(), ProcessingIssueCase::wrongPacketCRC);
    // A CRC issue carries the full text of the library error, whereas the issues for a wrong event
    // length and an incomplete event carry an empty text.
    EXPECT_EQ(crc->associatedValue(), S::wrongPacketCRC("TavoHwPacket").what());
    const auto length = processingIssue(S::wrongEventDataLength(Shardmill::InstrumentType::tavo));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->issue(), ProcessingIssueCase::wrongEventDataLength);
    EXPECT_EQ(length->associatedValue(), "");
    EXPECT_EQ(processingIssue(S::wrongDataType(Shardmill::InstrumentType::tavo, "x"))->issue(),
              ProcessingIssueCase::wrongTavoType);
    EXPECT_EQ(processingIssue(S::wrongDataContent(Shardmill::InstrumentType::tavo, "x"))->issue(),
              ProcessingIssueCase::wrongDataContent);
    EXPECT_EQ(processingIssue(S::incompleteEvent())->associatedValue(), "");
    // These errors give no issue, so a caller has to test the result before using it.
    EXPECT_FALSE(processingIssue(S::isAlreadyRunning()));
    EXPECT_FALSE(processingIssue(S::extractionError("x")));
    EXPECT_FALSE(processingIssue(S::cancellationError()));
}

TEST(PacketDataError, TextsAreTheFixedPartAndThePayload) {
    // what() returns a C string, which EXPECT_EQ would compare by address; EXPECT_STREQ compares
    // the characters.
    EXPECT_STREQ(PacketDataError(PacketDataError::Case::shardmillError, "x").what(), "Packet extraction failed: x");
    EXPECT_STREQ(PacketDataError(PacketDataError::Case::incorrectSpectrometer, "gain").what(),
                 "Incorrect Spectromter Setup: gain");
    EXPECT_STREQ(PacketDataError(PacketDataError::Case::undefinedEvent).what(), "Unsupported Event Data");
    const auto unknown = PacketDataError::from(std::runtime_error("disk full"));
    EXPECT_EQ(unknown.errorCase(), PacketDataError::Case::unknown);
    EXPECT_STREQ(unknown.what(), "Unknown error: disk full");
    // An import error is a packet extraction failure with the import error's own text.
    const auto import = PacketHandlerError::channelExtractionFailed("channel 3");
    // The description of the import error becomes the payload, so two prefixes follow each other:
    // "Packet extraction failed: " and then "Channel data extraction failed: ".
    const auto extraction = PacketDataError::from(import);
    EXPECT_EQ(extraction.errorCase(), PacketDataError::Case::shardmillError);
    EXPECT_EQ(extraction.payload(), "Channel data extraction failed: channel 3");
    EXPECT_STREQ(extraction.what(), "Packet extraction failed: Channel data extraction failed: channel 3");
}

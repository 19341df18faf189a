/*
 * Checks the decoder's error value in three roles: the text it shows, what it becomes when another
 * exception is converted to it, and its JSON form. An error is built from a case, an optional
 * instrument and an optional text, and the tests follow these parts through each role. Converted
 * and decoded errors are mainly compared as whole values. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketDecoder;
using Case = PacketDecoderError::Case;
using Shardmill::InstrumentType;

// The texts are compared character by character, so rewording a description means changing its
// row. The row carrying "hidden" shows that an error may hold a text its description leaves out.
TEST(PacketDecoderError, Descriptions) {
    struct Row { PacketDecoderError error; const char* text; };
    const Row rows[] = {
        {{Case::wrongPacketCRC, std::nullopt, "Hardware"}, "Wrong Hardware packet CRC"},
        {{Case::wrongEventNumber, InstrumentType::tavo, "12"}, "Wrong TAVO Event Nymber: 12"},
        {{Case::adpWrongMetaDataLength, std::nullopt, "hidden"}, "Wrong ADP metadata length"},
        {{Case::unsupportedFeature, InstrumentType::qor, "Command Dictionary"},
         "QOR does not support feature Command Dictionary"},
        {{Case::wrongDataType, InstrumentType::unknown, "x"}, "Wrong Unknown Science Data Type x"},
        {{Case::missingEventHeader, InstrumentType::ruma}, "Missing RUMA Event Header"},
        {{Case::outsideOfRange, std::nullopt, "DN: 5"}, "Value is outside of expected range: DN: 5"},
        {{Case::cancellationError}, "Cancellation"},
    };
    for (const auto& row : rows) EXPECT_STREQ(row.error.what(), row.text);
}

// Conversion depends on the type of the exception held in the pointer. make_exception_ptr copies
// its argument, so the first check is equality of value, not identity.
TEST(PacketDecoderError, ConversionKeepsDecoderErrorsAndWrapsOthers) {
    const PacketDecoderError original(Case::packetXMLError, std::nullopt, "broken");
    EXPECT_EQ(PacketDecoderError::from(std::make_exception_ptr(original)), original);
    EXPECT_EQ(PacketDecoderError::from(std::make_exception_ptr(CancellationError())).errorCase(),
              Case::cancellationError);
    // A plain runtime_error becomes unknownError with its what() string as the text, so the cause
    // is not lost.
    const auto unknown = PacketDecoderError::from(std::make_exception_ptr(std::runtime_error("disk on fire")));
    EXPECT_EQ(unknown.errorCase(), Case::unknownError);
    EXPECT_EQ(unknown.text(), "disk on fire");
}

TEST(PacketDecoderError, LibraryErrorsKeepCaseAndPayload) {
    const auto converted = PacketDecoderError::from(
        std::make_exception_ptr(Shardmill::ShardmillError::missingEventHeader(InstrumentType::ruma)));
    EXPECT_EQ(converted, PacketDecoderError(Case::missingEventHeader, InstrumentType::ruma));
    const auto crc = PacketDecoderError::from(std::make_exception_ptr(Shardmill::ShardmillError::wrongPacketCRC("Hardware")));
    EXPECT_EQ(crc, PacketDecoderError(Case::wrongPacketCRC, std::nullopt, "Hardware"));
}

// A coded error is an object with one key, the case name, whose value holds the payload.
// Instruments are written as numbers, 0 for tavo and 2 for ruma, and a case without payload still
// gets an empty object.
TEST(PacketDecoderError, CodedForm) {
    const std::pair<PacketDecoderError, const char*> cases[] = {
        {PacketDecoderError(Case::cancellationError), R"({"cancellationError":{}})"},
        {PacketDecoderError(Case::wrongPacketCRC, std::nullopt, "Hardware"), R"({"wrongPacketCRC":{"name":"Hardware"}})"},
        {PacketDecoderError(Case::missingEventHeader, InstrumentType::ruma), R"({"missingEventHeader":{"_0":2}})"},
        {PacketDecoderError(Case::unsupportedFSW, InstrumentType::tavo, "7"), R"({"unsupportedFSW":{"_0":0,"_1":"7"}})"},
    };
    for (const auto& [error, json] : cases) {
        EXPECT_EQ(Support::JSONEncoder().encode(error), json);
        EXPECT_EQ(Support::JSONDecoder().decode<PacketDecoderError>(std::string(json)), error);
    }
    // An unrecognised key must give the same message as no key or two keys, so it does not count
    // as a case.
    for (const char* bad : {R"({})", R"({"invalidURL":{},"streamError":{}})", R"({"noSuchCase":{}})"}) {
        try {
            Support::JSONDecoder().decode<PacketDecoderError>(std::string(bad));
            FAIL() << bad;
        } catch (const Support::DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // The case is known here but its payload lacks "name"; the check covers the exception type,
    // not the message.
    EXPECT_THROW(Support::JSONDecoder().decode<PacketDecoderError>(std::string(R"({"wrongPacketCRC":{}})")),
                 Support::DecodingError);
}

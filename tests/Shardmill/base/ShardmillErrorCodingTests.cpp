/*
 * Encodes errors to JSON, reads them back and pins the JSON text itself. An error becomes an
 * object whose key is the case name and whose value holds the payload. Decoding needs exactly one
 * known case name among the keys and then reads the payload that this case calls for.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using Shardmill::InstrumentType;
using Shardmill::ShardmillError;
using Case = ShardmillError::Case;

namespace {

ShardmillError decodeJSON(const std::string& json) { return Support::JSONDecoder().decode<ShardmillError>(json); }

} // namespace

TEST(ShardmillErrorCoding, EveryCaseSurvivesCoding) {
    // Walking the case table covers a new case without an edit here. Each case is given an
    // instrument and a text, also one like isAlreadyRunning whose coded payload is empty, and the
    // accessors must still agree after decoding.
    for (const auto& entry : ShardmillError::cases()) {
        const ShardmillError error(entry.errorCase, InstrumentType::ruma, "payload " + std::string(entry.name));
        const auto back = decodeJSON(Support::JSONEncoder().encode(error));
        EXPECT_EQ(back.errorCase(), entry.errorCase);
        EXPECT_EQ(back.instrument(), error.instrument());
        EXPECT_EQ(back.text(), error.text());
        EXPECT_STREQ(back.what(), error.what());
    }
}

TEST(ShardmillErrorCoding, CodedForm) {
    struct FormCase {
        ShardmillError error;
        const char* json;
    };
    // An instrument is coded as its raw number, ruma as 2 and unknown as 1000. A text that follows
    // an instrument moves to "_1"; a text alone takes "_0" or "name".
    const FormCase cases[] = {
        {ShardmillError::wrongDataType(InstrumentType::ruma, "t"), R"({"wrongDataType":{"_0":2,"_1":"t"}})"},
        {ShardmillError::wrongPacketCRC("Hardware"), R"({"wrongPacketCRC":{"name":"Hardware"}})"},
        {ShardmillError::missingEventHeader(InstrumentType::unknown), R"({"missingEventHeader":{"_0":1000}})"},
        {ShardmillError::adpDecodingError("bad"), R"({"adpDecodingError":{"_0":"bad"}})"},
        {ShardmillError::isAlreadyRunning(), R"({"isAlreadyRunning":{}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(Support::JSONEncoder().encode(c.error), c.json);
}

TEST(ShardmillErrorCoding, DecodingRules) {
    // One case key beside keys that are no case names decodes as that case.
    const auto extra = decodeJSON(R"({"note":1,"streamError":{"x":3}})");
    EXPECT_EQ(extra.errorCase(), Case::streamError);
    EXPECT_EQ(decodeJSON(R"({"unknownInstrument":{}})").errorCase(), Case::unknownInstrument);
    EXPECT_EQ(decodeJSON(R"({"wrongEventNumber":{"_0":3,"_1":"12"}})").instrument(), InstrumentType::hek);

    // Two case names in the first, none in the others: a key such as "note" does not count, so it
    // fails just like the empty object.
    const char* invalidNumberOfKeys[] = {R"({"streamError":{},"invalidURL":{}})", R"({"note":{}})", "{}"};
    for (const char* json : invalidNumberOfKeys) {
        try {
            decodeJSON(json);
            ADD_FAILURE() << json;
        } catch (const Support::DecodingError& error) {
            EXPECT_EQ(error.kind(), Support::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // A missing or mistyped payload field must fail as well, not fall back to a default value.
    const char* failing[] = {
        R"({"wrongDataType":{"_0":2}})",          // missing "_1"
        R"({"wrongDataType":{"_0":4,"_1":"x"}})", // no such instrument
        R"({"streamError":"text"})",              // payload not a container
        R"({"streamError":5})",
        R"(["streamError"])",
        R"({"wrongPacketCRC":{"_0":"Hardware"}})", // the sync and CRC cases use "name"
    };
    for (const char* json : failing) EXPECT_THROW(decodeJSON(json), Support::DecodingError) << json;
}

/*
 * Pins how one instrument reading is written to JSON and read back. The first test fixes the exact
 * JSON text, key order included, then sends values through an encoder and its matching decoder and
 * compares the results. The second starts from hand-written JSON, showing which keys may be left
 * out and which error each bad required field raises.
 */
#include <gtest/gtest.h>

#include <string>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace InstrumentValue;
using IV = InstrumentValue::InstrumentValue;

TEST(InstrumentValueCoding, WritesEveryFieldInOrderWithNulls) {
    IV value(InstrumentValueType::none, -3, "HVPS", std::nullopt, 1.5, std::nullopt, std::nullopt,
             InstrumentValueFormatter::ampere);
    // Empty optionals are written as explicit nulls, not dropped, and both enumerations appear as
    // raw numbers: none as 1000, ampere as 11.
    EXPECT_EQ(Support::JSONEncoder().encode(value),
              "{\"type\":1000,\"rawValue\":-3,\"rawName\":\"HVPS\",\"name\":null,\"doubleValue\":1.5,"
              "\"stringValue\":null,\"boolValue\":null,\"formatter\":11}");
    EXPECT_EQ(Support::JSONDecoder().decode<IV>(Support::JSONEncoder().encode(value)), value);

    // Every optional is filled here, so the round trips also cover the branches that write and
    // read real values, in both formats.
    IV full(InstrumentValueType::flag, 1, "F", "Flag", 0.25, "on", true, InstrumentValueFormatter::milliAmpere);
    EXPECT_EQ(Support::JSONDecoder().decode<IV>(Support::JSONEncoder().encode(full)), full);
    EXPECT_EQ(Support::PropertyListDecoder().decode<IV>(Support::PropertyListEncoder().encode(full)), full);
}

TEST(InstrumentValueCoding, DecodesMissingOptionalsAndRefusesBadRequiredFields) {
    auto decoded = Support::JSONDecoder().decode<IV>(
        R"({"type":6,"rawValue":0,"rawName":"FLAG","formatter":12})");
    EXPECT_EQ(decoded.type, InstrumentValueType::flag);
    EXPECT_EQ(decoded.formatter, InstrumentValueFormatter::milliAmpere);
    EXPECT_FALSE(decoded.name || decoded.doubleValue || decoded.stringValue || decoded.boolValue);

    struct Case {
        const char* json;
        Support::DecodingError::Kind kind;
    };
    // Type 11 and formatter 13 are well-formed integers without a case, hence dataCorrupted; a
    // quoted 0 is the wrong JSON type, hence typeMismatch.
    const Case cases[] = {
        {R"({"rawValue":0,"rawName":"X","formatter":0})", Support::DecodingError::Kind::keyNotFound},
        {R"({"type":11,"rawValue":0,"rawName":"X","formatter":0})", Support::DecodingError::Kind::dataCorrupted},
        {R"({"type":0,"rawValue":0,"rawName":"X","formatter":13})", Support::DecodingError::Kind::dataCorrupted},
        {R"({"type":0,"rawValue":"0","rawName":"X","formatter":0})", Support::DecodingError::Kind::typeMismatch},
        {R"({"type":0,"rawValue":0,"formatter":0})", Support::DecodingError::Kind::keyNotFound},
        {R"({"type":0,"rawValue":0,"rawName":"X"})", Support::DecodingError::Kind::keyNotFound},
    };
    for (const auto& c : cases) {
        try {
            (void)Support::JSONDecoder().decode<IV>(c.json);
            // Reached only when decoding did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const Support::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.json;
        }
    }
}

/*
 * Checks the JSON form of TAVO packet metadata in both directions. Metadata is parsed from a block
 * made by the telemetry writer, encoded, inspected as text and as a JSON tree, and decoded again.
 * The software version decides which keys are written: versions 2, 4 and 9 stand for the early,
 * middle and current layouts. Hand-written documents then cover defaults, the alternative
 * "version" key and the errors for bad input.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketMetadata.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace Shardmill;

namespace {

// The block is gone when this returns, and the tests read rawData afterwards, so the metadata has
// to own its bytes.
TavoPacketMetadata parse(const TelemetryWriter::TavoMetadataFields& fields) {
    const auto block = TelemetryWriter::tavoMetadataBlock(fields);
    return TavoPacketMetadata(block);
}

// nlohmann::json sorts object keys, so this form serves for looking up values and counting keys
// but cannot show the order in which they were written.
nlohmann::json encoded(const TavoPacketMetadata& m) { return nlohmann::json::parse(Support::JSONEncoder().encode(m)); }

// The keys reach the decoder in sorted order, so a successful round trip also shows that decoding
// does not depend on the order of writing.
TavoPacketMetadata decode(const nlohmann::json& j) { return Support::JSONDecoder().decode<TavoPacketMetadata>(j.dump()); }

} // namespace

TEST(TavoPacketMetadataCoding, KeysFollowTheLayout) {
    struct Case { int version; std::vector<std::string> keys; };
    // The early layout has apid and pktCount but no data type. The middle one adds the data
    // description and keeps the timestamps. The current one replaces the timestamps with packing,
    // category, quality and event time.
    const Case cases[] = {
        {2, {"aid", "eventNumber", "fswVersion", "rawData", "apid", "pktCount", "timestamp1", "timestamp2"}},
        {4, {"aid", "eventNumber", "fswVersion", "rawData", "dataType", "dataContent", "isFragmented",
             "isCompressed", "fragmentOffset", "timestamp1", "timestamp2"}},
        {9, {"aid", "eventNumber", "fswVersion", "rawData", "dataType", "dataContent", "isFragmented",
             "isCompressed", "fragmentOffset", "isPacked", "category", "quality", "eventTime"}},
    };
    for (const auto& c : cases) {
        // All fields are filled for each version, including those its layout lacks, so a key
        // written for the wrong layout would be noticed.
        const auto m = parse({.version = c.version, .aid = 9, .dataType = 0x10, .dataContent = 0x31,
                              .compressed = true, .fragmented = true, .packed = true, .eventNumber = 300,
                              .category = 3, .quality = 4, .fragmentOffset = 77, .eventTime = 123456, .pktCount = 2,
                              .timestamp1 = 5, .timestamp2 = 6});
        const std::string text = Support::JSONEncoder().encode(m);
        size_t last = 0;
        for (const auto& key : c.keys) {
            // The search runs on the encoded text because only that keeps the written order. The
            // quotes are part of the pattern, so a key cannot match inside a longer one. A missing
            // key ends the test, since its position would be meaningless for the next comparison.
            const size_t at = text.find("\"" + key + "\"");
            ASSERT_NE(at, std::string::npos) << c.version << " " << key;
            EXPECT_GE(at, last) << key;
            last = at;
        }
        // Together with the search above, an equal count means that there are no keys beyond the
        // expected ones.
        EXPECT_EQ(encoded(m).size(), c.keys.size()) << text;
        EXPECT_EQ(encoded(m)["fswVersion"], c.version);

        // Fields without a key in this layout are compared as well: decoding must give them the
        // same default that parsing the block left in them.
        const auto back = decode(encoded(m));
        EXPECT_EQ(back.fswVersion, m.fswVersion);
        EXPECT_EQ(back.aid, m.aid);
        EXPECT_EQ(back.eventNumber, m.eventNumber);
        EXPECT_EQ(back.dataType, m.dataType);
        EXPECT_EQ(back.dataContent, m.dataContent);
        EXPECT_EQ(back.isFragmented, m.isFragmented);
        EXPECT_EQ(back.isCompressed, m.isCompressed);
        EXPECT_EQ(back.isPacked, m.isPacked);
        EXPECT_EQ(back.category, m.category);
        EXPECT_EQ(back.quality, m.quality);
        EXPECT_EQ(back.fragmentOffset, m.fragmentOffset);
        EXPECT_EQ(back.eventTime, m.eventTime);
        EXPECT_EQ(back.apid, m.apid);
        EXPECT_EQ(back.pktCount, m.pktCount);
        EXPECT_EQ(back.timestamp1, m.timestamp1);
        EXPECT_EQ(back.timestamp2, m.timestamp2);
        EXPECT_EQ(back.rawData, m.rawData);
    }
}

TEST(TavoPacketMetadataCoding, DefaultsAndAbsentValues) {
    // Only aid and a version are required. nlohmann::json turns a braced list of pairs that start
    // with strings into an object, so this is a document with two keys.
    auto m = decode({{"aid", 1}, {"version", 5}});
    EXPECT_EQ(m.fswVersion, TavoFSW::version5);
    EXPECT_EQ(m.dataType, TavoSciDataType::undefined);
    EXPECT_TRUE(m.dataContent.isEmpty());
    EXPECT_FALSE(m.isFragmented || m.isCompressed || m.isPacked);
    EXPECT_EQ(m.eventNumber + m.fragmentOffset + m.category + m.quality + m.eventTime, 0u);
    EXPECT_FALSE(m.rawData || m.apid || m.pktCount);
    // Absent raw bytes are written as null.
    EXPECT_TRUE(encoded(m)["rawData"].is_null());
    // In the early layout the absent apid and pktCount are written as null, so the keys remain,
    // whereas keys of other layouts are left out entirely.
    auto early = decode({{"aid", 1}, {"fswVersion", 2}});
    EXPECT_TRUE(encoded(early)["apid"].is_null());
    EXPECT_TRUE(encoded(early)["pktCount"].is_null());
    EXPECT_FALSE(encoded(early).contains("dataType"));

    // When both keys are present, "version" wins. It follows the lookup by version number, so 0
    // becomes version 1, while 0 under "fswVersion" is an error.
    EXPECT_EQ(decode({{"aid", 1}, {"version", 3}, {"fswVersion", 9}}).fswVersion, TavoFSW::version3);
    EXPECT_EQ(decode({{"aid", 1}, {"version", 0}}).fswVersion, TavoFSW::version1);
}

TEST(TavoPacketMetadataCoding, Faults) {
    // Returns the kind of decoding error, or an empty optional if decoding succeeds. A
    // ShardmillError is not caught here and would fail the test.
    auto decodingKind = [](const nlohmann::json& j) {
        try {
            decode(j);
        } catch (const Support::DecodingError& error) {
            return std::optional(error.kind());
        }
        return std::optional<Support::DecodingError::Kind>();
    };
    EXPECT_EQ(decodingKind({{"version", 5}}), Support::DecodingError::Kind::keyNotFound);
    try {
        decode({{"aid", 1}});
        ADD_FAILURE();
    } catch (const Support::DecodingError& error) {
        EXPECT_EQ(error.kind(), Support::DecodingError::Kind::keyNotFound);
        // With neither version key present, the error names "fswVersion" as the missing one.
        EXPECT_EQ(error.key()->stringValue(), "fswVersion");
    }
    EXPECT_EQ(decodingKind({{"aid", 1}, {"fswVersion", 9}, {"dataType", 3}}),
              Support::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingKind({{"aid", 1}, {"fswVersion", 10}}), Support::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingKind({{"aid", 1}, {"fswVersion", 0}}), Support::DecodingError::Kind::dataCorrupted);
    // Under "version", unsupported numbers raise the same error as the lookup and not a
    // DecodingError. 70000 exceeds 16 bits and must be refused instead of being cut down to a
    // smaller number.
    for (int version : {7, 10, 70000}) {
        try {
            decode({{"aid", 1}, {"version", version}});
            ADD_FAILURE() << version;
        } catch (const ShardmillError& error) {
            EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
        }
    }
    // A version-7 record (only a document can hold one) has no layout to write.
    const auto version7 = decode({{"aid", 1}, {"fswVersion", 7}});
    EXPECT_EQ(version7.fswVersion, TavoFSW::version7);
    EXPECT_THROW(Support::JSONEncoder().encode(version7), Support::EncodingError);
}

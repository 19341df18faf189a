/*
 * Checks how an accountability data product is read: its metadata is one line of JSON at the front
 * of the file, and telemetry may follow the line feed. The tests write such files into a temporary
 * directory, then ask for the length of the line or for the decoded record. The line is found
 * before it is decoded, so a file without a line feed and a line that does not decode fail with
 * different cases. One test feeds the reader through a pipe, and the last codes a record to JSON
 * and back without a file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Shardmill::AccountabilityDataProduct;
using Shardmill::ShardmillError;
using Case = ShardmillError::Case;

namespace {

// GoogleTest makes a new fixture for each test, so tests do not share a directory. Within one
// test, file() and raw() reuse one name each: a second call replaces the contents that an earlier
// returned path points to.
struct ADPFixture : testing::Test {
    TelemetryWriter::TemporaryDirectory directory;

    std::filesystem::path file(const std::string& text, std::vector<uint8_t> telemetry = {}) {
        return TelemetryWriter::TelemetryFile().bytes(TelemetryWriter::adpFile(text, telemetry)).write(directory / "p.adp");
    }
    std::filesystem::path raw(const std::vector<uint8_t>& bytes) {
        TelemetryWriter::writeFile(directory / "raw.adp", bytes);
        return directory / "raw.adp";
    }

    // Turns the thrown error into a value, so that one comparison covers case and text. When
    // nothing is thrown it gives cancellationError, which none of the tests expects, so a read
    // that succeeds shows up as a mismatch.
    static std::pair<Case, std::string> failure(const std::filesystem::path& path, bool length) {
        try {
            if (length)
                AccountabilityDataProduct::metadataLength(path);
            else
                AccountabilityDataProduct::read(path);
        } catch (const ShardmillError& error) {
            return {error.errorCase(), error.text()};
        }
        return {Case::cancellationError, "no failure"};
    }
};

} // namespace

TEST_F(ADPFixture, ReadsTheMetadataLine) {
    const std::string line = TelemetryWriter::adpMetadataLine(42, "PARTIAL");
    const auto packet = TelemetryWriter::ccsdsPacket({.apid = 0x590}, std::vector<uint8_t>{0x0A, 0x0A, 1});
    const auto path = file(line, packet);
    const auto record = AccountabilityDataProduct::read(path);
    EXPECT_EQ(record.created, "2024-03-01T12:00:00Z");
    EXPECT_EQ(record.aid, 42);
    EXPECT_EQ(record.aidHex, "0x2A");
    EXPECT_EQ(record.version, "1.0");
    EXPECT_EQ(record.status, AccountabilityDataProduct::Status::partial);
    EXPECT_EQ(record.comment, "test product");
    EXPECT_EQ(record.startSclk.at("acquired_start_sclk"), "100"); // member names inside are not converted
    EXPECT_EQ(record.endSclk.at("acquired_end_sclk"), "200");
    // Line feeds inside the telemetry do not matter.
    EXPECT_EQ(AccountabilityDataProduct::metadataLength(path), static_cast<int64_t>(line.size()));

    // Keys in camel case must decode too. The optional comment is left out here and has to come
    // back empty instead of failing the decoding.
    const auto camel = file(R"({"created":"c","aid":1,"aidHex":"0x1","version":"v","status":"COMPLETE",)"
                            R"("startSclk":{},"endSclk":{}})");
    const auto plain = AccountabilityDataProduct::read(camel);
    EXPECT_EQ(plain.aidHex, "0x1");
    EXPECT_FALSE(plain.comment);
}

TEST_F(ADPFixture, FailuresAndTheirTexts) {
    EXPECT_EQ(failure(raw({}), true), std::pair(Case::adpWrongMetaDataLength,
                                                std::string("failed to identify end of metadata block")));
    // With no line feed in 10000 bytes, read() has to fail on the length of the line before it
    // decodes anything.
    const std::vector<uint8_t> noLineFeed(10000, '{');
    EXPECT_EQ(failure(raw(noLineFeed), false).first, Case::adpWrongMetaDataLength);
    EXPECT_EQ(failure(directory / "missing.adp", true).first, Case::invalidURL);
    EXPECT_EQ(failure(directory.path(), true).first, Case::invalidURL);
    try {
        AccountabilityDataProduct::read(std::nullopt);
        ADD_FAILURE();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), Case::invalidURL);
    }

    // A file that begins with a line feed has a metadata block of 0 bytes, which is no JSON object.
    const auto empty = raw({0x0A, 1, 2});
    EXPECT_EQ(AccountabilityDataProduct::metadataLength(empty), 0);
    EXPECT_EQ(failure(empty, false).first, Case::adpDecodingError);

    // The failure has to come from decoding: a status in another spelling, a key left out, a
    // string for the number aid, a number for a string in start_sclk, and plain text.
    const std::string broken[] = {
        TelemetryWriter::adpMetadataLine(1, "complete"),                      // status in lower case
        R"({"created":"c","aid":1,"version":"v","status":"COMPLETE","start_sclk":{},"end_sclk":{}})", // no aid_hex
        R"({"created":"c","aid":"1","aid_hex":"x","version":"v","status":"COMPLETE","start_sclk":{},"end_sclk":{}})",
        R"({"created":"c","aid":1,"aid_hex":"x","version":"v","status":"COMPLETE","start_sclk":{"a":1},"end_sclk":{}})",
        "not json",
    };
    for (const auto& text : broken) {
        const auto result = failure(file(text), false);
        EXPECT_EQ(result.first, Case::adpDecodingError) << text;
        EXPECT_FALSE(result.second.empty());
    }
}

TEST_F(ADPFixture, OnlyTheFirstLineIsRead) {
    // A pipe whose writer sends the line and keeps the pipe open until the
    // length is known: a reader that read on to the end of the file would
    // never get its answer.
    const auto pipe = directory / "stream.adp";
    // Opening a pipe for writing waits until a reader opens it, so the writer needs a thread of
    // its own while metadataLength opens the other end below.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::promise<void> answered;
    std::thread writer([&pipe, answeredLength = answered.get_future()] {
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        const std::string line = "{\"a\":1}\n";
        (void)!::write(fd, line.data(), line.size());
        answeredLength.wait();
        ::close(fd);
    });
    // The line is 7 bytes long, its line feed not counted. An ASSERT that returned at this point
    // would destroy a thread that is still joinable, which ends the program.
    EXPECT_EQ(AccountabilityDataProduct::metadataLength(pipe), 7);
    // The promise must be kept before the join: the writer waits for it before closing the pipe,
    // and the other order would wait forever.
    answered.set_value();
    writer.join();
}

TEST(AccountabilityDataProduct, KeyedCodingRoundTrip) {
    AccountabilityDataProduct record;
    record.created = "now";
    record.aid = 7;
    record.aidHex = "0x7";
    record.version = "2";
    record.status = AccountabilityDataProduct::Status::incomplete;
    record.startSclk = {{"acquired_start_sclk", "1"}};
    record.endSclk = {{"acquired_end_sclk", "2"}};
    // Encoding uses the camel-case names in the order shown and leaves an empty comment out rather
    // than writing null.
    const std::string json = Support::JSONEncoder().encode(record);
    EXPECT_EQ(json, R"({"created":"now","aid":7,"aidHex":"0x7","version":"2","status":"INCOMPLETE",)"
                    R"("startSclk":{"acquired_start_sclk":"1"},"endSclk":{"acquired_end_sclk":"2"}})");
    const auto back = Support::JSONDecoder().decode<AccountabilityDataProduct>(json);
    EXPECT_EQ(back.aid, 7);
    EXPECT_EQ(back.status, AccountabilityDataProduct::Status::incomplete);
    EXPECT_FALSE(back.comment);
    EXPECT_EQ(back.startSclk, record.startSclk);
    record.comment = "c";
    EXPECT_EQ(Support::JSONDecoder().decode<AccountabilityDataProduct>(Support::JSONEncoder().encode(record)).comment,
              "c");
}

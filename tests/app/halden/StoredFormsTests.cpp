// The settings form of accounts, the two date-in-milliseconds decoders and
// the compression of exchanged packet bytes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "app/halden/AccountData+Stored.hpp"
#include "app/halden/CompressionAlgorithm+Compression.hpp"
#include "app/halden/HaldenDBDecoder.hpp"
#include "app/halden/HaldenDecoder.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-model/AccessTokenDTO.hpp"

using Corvale::CompressionAlgorithm;
using HaldenQuery::AccountData;
using PacketHandler::PacketDataError;

// Writes an account in its settings form, checks the raw JSON, then reads it back through the
// application's own function.
TEST(StoredAccount, HoldsExactlyFourKeysAndReadsBackAsAHaldenAccount) {
    const auto account = AccountData::make(Support::UUID(), "ada", "localhost", 8080);
    const std::string text = Corvale::storedValue(*account);
    const auto json = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    // Comparing the complete list, not just looking for the four names, makes any additional key
    // fail the test, a password for instance.
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "id", "port", "user"}));
    EXPECT_EQ(json["id"], account->id().uuidString());
    EXPECT_EQ(json["port"], 8080);

    const auto back = Corvale::accountData(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id(), account->id());
    EXPECT_EQ(back->user(), "ada");
    EXPECT_EQ(back->host(), "localhost");
    EXPECT_EQ(back->port(), 8080);
    EXPECT_EQ(back->databaseType(), HaldenQuery::HaldenQueryDatabase::haldenDB);
    // A stored form that names a database kind is read as the first kind all the same.
    auto withKind = json;
    // The extra key is ignored rather than rejected: the account is still read, and its kind does
    // not follow the stored 1.
    withKind["databaseType"] = 1;
    ASSERT_TRUE(Corvale::accountData(withKind.dump()));
    EXPECT_EQ(Corvale::accountData(withKind.dump())->databaseType(), HaldenQuery::HaldenQueryDatabase::haldenDB);
    // No account: none, and a list skips it.
    EXPECT_EQ(Corvale::accountData("{\"user\":\"ada\"}"), nullptr);
    // Text that is not JSON gives a null pointer like an incomplete object does; no parse error
    // reaches the caller.
    EXPECT_EQ(Corvale::accountData("not json"), nullptr);
    Corvale::PreferenceManager settings(std::make_shared<Corvale::MemorySettingsStore>());
    // The raw value goes into the store directly, since the typed setting could not write a broken
    // entry. Of the two entries, the \"{}\" has no account in it and is dropped, which leaves a
    // list of one instead of a list with a null in it.
    settings.store()->setValue("accounts", Support::CodingValue(Support::CodingValue::Array{
                                               Support::CodingValue(text), Support::CodingValue(std::string("{}"))}));
    const auto list = settings.get(Corvale::Preferences::accounts);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->id(), account->id());
}

// Both decoders must agree on every case, including fractions of a second and dates before 1970.
TEST(HaldenDecoders, ReadDatesAsMillisecondsSince1970) {
    struct Case {
        const char* expiresAt;
        // No value means that decoding has to throw.
        std::optional<double> seconds1970;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"1000", 1.0},
        {"1500", 1.5},
        {"-1000", -1.0},
        {"4102444800000", 4102444800.0},
        {"\"1970-01-01T00:00:00Z\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresAt);
        // The case text is pasted in unquoted, so it is a JSON number unless it brings its own
        // quotes, as the ISO date does. 1500 becomes 1.5 seconds; the quoted date is refused.
        const std::string json = std::string(R"({"accessToken":"t","expiresAt":)") + c.expiresAt + R"(,"issuer":"i"})";
        const Support::JSONDecoder* decoders[] = {new Corvale::HaldenDecoder(), new Corvale::HaldenDBDecoder()};
        for (const auto* decoder : decoders) {
            if (c.seconds1970) {
                const auto token = decoder->decode<HaldenModels::AccessTokenDTO>(json);
                EXPECT_EQ(token.expiresAt, Support::Date::fromTimeIntervalSince1970(*c.seconds1970));
            } else {
                EXPECT_THROW(decoder->decode<HaldenModels::AccessTokenDTO>(json), Support::DecodingError);
            }
            // Deleting through the base pointer relies on JSONDecoder having a virtual destructor.
            delete decoder;
        }
    }
    // 0 ms is the Unix epoch itself.
    EXPECT_EQ(Support::Date::fromTimeIntervalSince1970(0).timeIntervalSinceReferenceDate(), -978307200.0);
}

namespace {

Support::Data bytes(std::initializer_list<uint8_t> list) { return Support::Data(std::vector<uint8_t>(list)); }
// Takes two digits per byte, so \"73ce\" gives 0x73 and 0xce. A single digit left at the end is
// dropped, and a pair that does not start with a hex digit makes std::stoi throw.
Support::Data fromHex(std::string_view hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return Support::Data(std::move(out));
}
// The explicit length 4 is needed because the literal starts with a zero byte and would otherwise
// end there as an empty string. The sum is 21 + 4 + 21 = 46 bytes, the size the error text further
// down names.
const std::string referenceText =
    std::string("Corvale packet bytes ") + std::string("\0\1\2\3", 4) + " Corvale packet bytes";
const Support::Data reference(std::vector<uint8_t>(referenceText.begin(), referenceText.end()));

// Runs `f` and hands back a copy of its PacketDataError, or nothing when it does not throw. An
// exception of another type passes through and fails the test.
template <typename F> std::optional<PacketDataError> packetDataError(F&& f) {
    try {
        f();
    } catch (const PacketDataError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// A round trip alone would also pass if both directions shared the same mistake, so data packed by
// other tools is unpacked too.
TEST(CompressionAlgorithm, RoundTripsEveryAlgorithmAndReadsOtherTools) {
    std::vector<uint8_t> block;
    // The remainder is taken before the exclusive or: i = 250 gives 1750 % 251 = 244, and 244 ^ 2
    // = 246. The bytes vary but follow a pattern, and each algorithm is expected to make them
    // smaller.
    for (int i = 0; i < 5000; ++i)
        block.push_back(uint8_t((i * 7) % 251 ^ (i / 100)));
    for (const auto algorithm : {CompressionAlgorithm::zlib, CompressionAlgorithm::lz4, CompressionAlgorithm::lzma}) {
        SCOPED_TRACE(std::string(Corvale::description(algorithm)));
        const auto packed = Corvale::compress(algorithm, block);
        EXPECT_LT(packed.size(), block.size());
        const auto back = Corvale::decompress(algorithm, packed);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::vector<uint8_t>(*back), block);
        EXPECT_EQ(Corvale::decompress(algorithm, std::nullopt), std::nullopt);
    }
    // Made by Python's zlib (raw DEFLATE, wbits -15) and lzma (xz container).
    const auto deflated = fromHex("73ce2f2a4bcc495528484cce4e2d5148aa2c492d56606064625670c6220300");
    const auto xz = fromHex(
        "fd377a585a000004e6d6b4460200210116000000742fe5a3e0002d00225d00219bca479332c0824804be651c68243419a8938ca2c36"
        "0ddf27d16dfe2ee16900000000000ae2de5fab5dde6b200013e2e99a395bd1fb6f37d010000000004595a");
    EXPECT_EQ(Corvale::decompress(CompressionAlgorithm::zlib, deflated), reference);
    EXPECT_EQ(Corvale::decompress(CompressionAlgorithm::lzma, xz), reference);
    // The two blocks the lz4 tool made (-9, linked 64 KiB blocks) of 70000 bytes of
    // repeated text, each in the block frame; the second one copies from the first.
    std::string repeated;
    // Appending stops at the first length not below 70000: 3334 pieces of 21 bytes are 70014, and
    // the resize cuts the last 14.
    while (repeated.size() < 70000)
        repeated += "Corvale packet bytes ";
    repeated.resize(70000);
    // Two hex digits make one byte, hence the factor 2 in front of the runs of f. The first block
    // unpacks to 65536 bytes and the second to the other 4464. Because the second copies from the
    // first, the decompressor must keep the earlier output at hand; unpacking each block alone
    // would fail.
    const auto lz4Blocks = fromHex("627634310000010020010000"
                                   "ff06436f7276616c65207061636b6574206279746573201500" +
                                   std::string(2 * 256, 'f') + "d3506b65742062" + "62763431701100001b000000" +
                                   "0f1500" + std::string(2 * 17, 'f') + "69507276616c65" + "62763424");
    EXPECT_EQ(Corvale::decompress(CompressionAlgorithm::lz4, lz4Blocks),
              Support::Data(std::vector<uint8_t>(repeated.begin(), repeated.end())));

    // `none` passes every input through, the empty one too.
    for (const auto& input : {reference, Support::Data()}) {
        // An empty input must come back as empty data, which is not the same as the missing value
        // checked next.
        EXPECT_EQ(Corvale::compress(CompressionAlgorithm::none, input), input);
        EXPECT_EQ(Corvale::decompress(CompressionAlgorithm::none, input), input);
    }
    // No bytes stay no bytes, also for the algorithm this platform lacks.
    for (const auto algorithm : {CompressionAlgorithm::none, CompressionAlgorithm::lzfse})
        EXPECT_EQ(Corvale::decompress(algorithm, std::nullopt), std::nullopt);
}

// LZFSE fails because it is not supported, the other three because the input is garbage. Callers
// still get one error type with the same wording around the cause.
TEST(CompressionAlgorithm, WrapsFailuresWithTheLabelAndTheInputSize) {
    const auto garbage = bytes({0xff, 0xfe, 0x01, 0x02, 0x03, 0x04, 0x05});
    for (const auto algorithm : {CompressionAlgorithm::lzfse, CompressionAlgorithm::zlib, CompressionAlgorithm::lz4,
                                 CompressionAlgorithm::lzma}) {
        const std::string label(Corvale::description(algorithm));
        SCOPED_TRACE(label);
        const auto error = packetDataError([&] { Corvale::decompress(algorithm, garbage); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), PacketDataError::Case::uncompressionFailed);
        // Only the start is compared, because the cause after it may be a library's own text and
        // differs between algorithms. The 7 is the length of the input, not of any output.
        EXPECT_TRUE(error->payload().starts_with(label + " applied to Data(7 bytes) caused error: "))
            << error->payload();
        EXPECT_EQ(std::string(error->what()), "Packet data uncompression failed: " + error->payload());
    }
    // Compression has its own error case. Here the cause is a fixed text, so the whole payload can
    // be compared.
    const auto error = packetDataError([&] { Corvale::compress(CompressionAlgorithm::lzfse, reference); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), PacketDataError::Case::compressionFailed);
    EXPECT_EQ(error->payload(), "Lempel\u2013Ziv Finite State Entropy applied to Data(46 bytes) caused error: "
                                "LZFSE is not supported on this platform");
    EXPECT_EQ(std::string(error->what()), "Packet data compression failed: " + error->payload());
}

// Checks the numbers in both directions, since they are what gets stored: renumbering an algorithm
// would change the meaning of existing settings.
TEST(CompressionAlgorithm, LabelsAndStoredValues) {
    struct Case {
        int64_t stored;
        CompressionAlgorithm algorithm;
        const char* label;
    };
    const Case cases[] = {
        {0, CompressionAlgorithm::none, "None"},
        {1, CompressionAlgorithm::lzfse, "Lempel\u2013Ziv Finite State Entropy"},
        {2, CompressionAlgorithm::zlib, "ZLIB"},
        {3, CompressionAlgorithm::lz4, "LZ4"},
        {4, CompressionAlgorithm::lzma, "Lempel\u2013Ziv\u2013Markov chain algorithm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Corvale::compressionAlgorithm(c.stored), c.algorithm);
        EXPECT_EQ(Corvale::storedValue(c.algorithm), c.stored);
        EXPECT_EQ(Corvale::description(c.algorithm), c.label);
    }
    // 5 is the first number past the known ones. 258 is 256 + 2 and would turn into 2, ZLIB, if
    // the value were narrowed to eight bits before the check.
    for (const int64_t other : {int64_t(7), int64_t(-1), int64_t(5), int64_t(258)})
        EXPECT_EQ(Corvale::compressionAlgorithm(other), CompressionAlgorithm::none) << other;
    // The setting reads the same way; its default is zlib.
    auto store = std::make_shared<Corvale::MemorySettingsStore>();
    Corvale::PreferenceManager settings(store);
    // Two different fallbacks: a setting that was never written gives zlib, while a stored number
    // that is not known gives none.
    EXPECT_EQ(settings.get(Corvale::Preferences::databaseCompression), CompressionAlgorithm::zlib);
    for (const int64_t other : {int64_t(7), int64_t(-1)}) {
        // Written through the store, past the typed setting, because an unknown number has no
        // enumerator to pass.
        store->setValue("databaseCompression", Support::CodingValue(other));
        EXPECT_EQ(settings.get(Corvale::Preferences::databaseCompression), CompressionAlgorithm::none) << other;
    }
}

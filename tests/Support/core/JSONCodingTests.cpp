/*
 * Exercises the JSON encoder and decoder from both ends: exact output text, round trips, and the
 * kind, path and wording of errors. Types take part by writing themselves into a keyed container
 * and reading themselves back from one, and nested types extend the coding path that errors
 * report. Expected texts are compared character by character, so key order, escaping and number
 * spelling are part of the contract. The last two tests exchange a sample record with a Python
 * script, which checks the format against a second implementation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../CodingCrossCheck.hpp"
#include "../CodingTestRecords.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace CodingTest;
using Support::DecodingError;
using Support::JSONDecoder;
using Support::JSONEncoder;

namespace {

// The int8_t member gives the error tests a narrow range, -128 to 127. The braces in decode are
// evaluated from left to right, so a missing mass is reported before anything about small.
struct Inner {
    double mass = 0;
    int8_t small = 0;
    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("mass", mass);
        c.encode("small", small);
    }
    static Inner decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        return {c.decode<double>("mass"), c.decode<int8_t>("small")};
    }
};

// Wraps the inner records in an array, so that error paths contain a key, an index and a further
// key.
struct Outer {
    std::vector<Inner> items;
    void encode(Support::Encoder& encoder) const { encoder.keyedContainer().encode("items", items); }
    static Outer decode(const Support::Decoder& decoder) {
        return {decoder.keyedContainer().decode<std::vector<Inner>>("items")};
    }
};

std::string readFile(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace

// Keys come out in the order in which they were encoded, slashes are escaped, and letters outside
// ASCII stay as they are. Integer keys turn into strings, and a whole Double such as the weight 2
// has no fraction. The value 9007199254740993 is 2^53 + 1, which a Double cannot hold, so integers
// must not pass through one.
TEST(JSONCoding, WritesSwiftConventions) {
    const std::string expected =
        R"({"name":"grain\/1 \"α\"","count":-42,"mass":1.5e-15,"gain":0.1,"valid":true,"charge":-3.25,"ion":-1,)"
        R"("channel":"LG","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","recorded":123456789.5,"raw":"AP8QgH8=",)"
        R"("values":[1,-2,9007199254740993,-9223372036854775808],"weights":{"a":0.1,"b":2},)"
        R"("labels":{"-1":"minus one","3":"three"},"references":["00000000-0000-0000-0000-000000000001",7],)"
        R"("flags":200})";
    EXPECT_EQ(JSONEncoder().encode(makeSample()), expected);
}

TEST(JSONCoding, RoundTripsRecords) {
    Sample sample = makeSample();
    EXPECT_EQ(JSONDecoder().decode<Sample>(JSONEncoder().encode(sample)), sample);
    sample.charge.reset();
    sample.gain = 3.4028235e38f;
    sample.mass = -0.0;
    sample.values = {};
    sample.recorded = Support::Date(-1e-9);
    const auto back = JSONDecoder().decode<Sample>(JSONEncoder().encode(sample));
    EXPECT_EQ(back, sample);
    // Negative zero compares equal to zero, so the comparison of records would miss a lost sign.
    EXPECT_TRUE(std::signbit(back.mass));

    const std::vector<Shape> shapes{{Shape::Gauss{1, 2.5}}, {Shape::Flat{-4}}};
    const auto text = JSONEncoder().encode(shapes);
    // A value with alternatives becomes an object whose single key names the case; a payload
    // without a label goes under "_0".
    EXPECT_EQ(text, R"([{"gauss":{"center":1,"width":2.5}},{"flat":{"_0":-4}}])");
    EXPECT_EQ(JSONDecoder().decode<std::vector<Shape>>(text), shapes);
}

TEST(JSONCoding, NumbersKeepTheirValue) {
    const std::vector<double> doubles{0.1, 1.0 / 3, 1e300, 5e-324, 123456.789, 9007199254740992.0, 1e-5, -2.5e-7};
    const auto text = JSONEncoder().encode(doubles);
    // Each number gets the shortest digits that read back as the same Double, which is why the
    // comparison after decoding can be exact. Exponents carry a sign and at least two digits.
    EXPECT_EQ(text, "[0.1,0.3333333333333333,1e+300,5e-324,123456.789,9.007199254740992e+15,1e-05,-2.5e-07]");
    EXPECT_EQ(JSONDecoder().decode<std::vector<double>>(text), doubles);

    // UINT64_MAX lies above the range of int64_t, so unsigned values need a path of their own
    // through encoder and decoder.
    const std::vector<uint64_t> large{UINT64_MAX, 0};
    EXPECT_EQ(JSONEncoder().encode(large), "[18446744073709551615,0]");
    EXPECT_EQ(JSONDecoder().decode<std::vector<uint64_t>>(JSONEncoder().encode(large)), large);
    // Whole numbers read as integers in any spelling; an integer reads as a Double.
    EXPECT_EQ(JSONDecoder().decode<std::vector<int>>("[2.0, 1e3, -0]"), (std::vector<int>{2, 1000, 0}));
    EXPECT_EQ(JSONDecoder().decode<double>("7"), 7.0);
    EXPECT_EQ(JSONDecoder().decode<float>("0.1"), 0.1f);
}

TEST(JSONCoding, OptionalsAndNull) {
    struct Record {
        std::optional<int> a, b, c;
        void encode(Support::Encoder& encoder) const {
            auto k = encoder.keyedContainer();
            k.encode("a", a);
            k.encodeIfPresent("b", b);
            k.encodeNil("c");
        }
    };
    // The empty b leaves no key behind, while encodeNil writes null for c without looking at the 3
    // stored there.
    EXPECT_EQ(JSONEncoder().encode(Record{1, std::nullopt, 3}), R"({"a":1,"c":null})");
    const std::vector<std::optional<int>> list{1, std::nullopt};
    EXPECT_EQ(JSONEncoder().encode(list), "[1,null]");
    EXPECT_EQ(JSONDecoder().decode<std::vector<std::optional<int>>>("[1,null]"), list);

    const auto value = JSONDecoder::parse(R"({"x":null})");
    Support::CodingOptions options;
    Support::Decoder decoder(value, options);
    auto c = decoder.keyedContainer();
    // A null and a missing key both give an empty optional here. The form taking a reference
    // returns false and leaves the variable as it was, so a default set beforehand survives.
    // decodeNil is stricter: the key has to exist.
    EXPECT_EQ(c.decodeIfPresent<int>("x"), std::nullopt);
    EXPECT_EQ(c.decodeIfPresent<int>("y"), std::nullopt);
    EXPECT_TRUE(c.decodeNil("x"));
    int kept = 5;
    EXPECT_FALSE(c.decodeIfPresent("x", kept));
    EXPECT_EQ(kept, 5);
    EXPECT_THROW(c.decodeNil("y"), DecodingError);
}

TEST(JSONCoding, OutputFormatting) {
    JSONEncoder encoder;
    encoder.outputFormatting = {.prettyPrinted = true, .sortedKeys = true, .withoutEscapingSlashes = true};
    const std::map<std::string, std::vector<std::string>> value{{"b", {"x/y"}}, {"a", {}}};
    // A std::map is sorted already and could not show that sortedKeys works, so this dictionary is
    // filled with z before a.
    Support::CodingValue::Dictionary unsorted;
    unsorted.append("z", 1);
    unsorted.append("a", Support::CodingValue(Support::CodingValue::Array{true, nullptr}));
    EXPECT_EQ(encoder.write(Support::CodingValue(unsorted)), "{\n  \"a\" : [\n    true,\n    null\n  ],\n  \"z\" : 1\n}");
    EXPECT_EQ(encoder.encode(value), "{\n  \"a\" : [],\n  \"b\" : [\n    \"x/y\"\n  ]\n}");
    EXPECT_EQ(JSONEncoder().encode(std::string("a\x01\n\t\\")), R"("a\u0001\n\t\\")");
}

TEST(JSONCoding, DateStrategies) {
    const Support::Date date = Support::Date::fromTimeIntervalSince1970(1700000000.25);
    JSONEncoder encoder;
    JSONDecoder decoder;
    // The default counts seconds from 1 January 2001, which lies 978307200 seconds after 1970:
    // 1700000000.25 - 978307200 = 721692800.25.
    EXPECT_EQ(encoder.encode(date), "721692800.25");
    encoder.dateEncodingStrategy = decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    EXPECT_EQ(encoder.encode(date), "1700000000250");
    EXPECT_EQ(decoder.decode<Support::Date>(encoder.encode(date)), date);
    encoder.dateEncodingStrategy = decoder.dateDecodingStrategy = Support::DateCodingStrategy::secondsSince1970;
    EXPECT_EQ(encoder.encode(date), "1700000000.25");
    encoder.dateEncodingStrategy = decoder.dateDecodingStrategy = Support::DateCodingStrategy::iso8601;
    // Writing ISO 8601 drops the quarter second, so this strategy has no round trip to compare.
    // Reading does keep a fraction and applies the offset: 23:13:20.25+01:00 is 22:13:20.25Z.
    EXPECT_EQ(encoder.encode(date), R"("2023-11-14T22:13:20Z")");
    EXPECT_EQ(decoder.decode<Support::Date>(R"("2023-11-14T23:13:20.25+01:00")"), date);
    EXPECT_THROW(decoder.decode<Support::Date>(R"("2023-11-14")"), DecodingError);
}

TEST(JSONCoding, DecodingErrorsCarryKindAndPath) {
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
        const char* description;
    };
    using K = DecodingError::Kind;
    // A missing key is reported at the object that lacks it, a bad value at the value itself.
    // Numbers that do not fit, such as 1.5 or 128 for an Int8, are corrupted data, while a value
    // of another JSON type is a mismatch. Text that fails to parse has an empty path, because no
    // container has been entered yet; that includes 1e400, which is too large for a Double. A null
    // description leaves the wording unchecked.
    const Case cases[] = {
        {R"({"items":[{"mass":1,"small":1},{"small":1}]})", K::keyNotFound, "items.Index 1",
         R"(No value associated with key "mass".)"},
        {R"({"items":[{"mass":"1","small":1}]})", K::typeMismatch, "items.Index 0.mass",
         "Expected to decode Double but found a string instead."},
        {R"({"items":[{"mass":null,"small":1}]})", K::valueNotFound, "items.Index 0.mass",
         "Expected Double value but found null instead."},
        {R"({"items":[{"mass":1,"small":1.5}]})", K::dataCorrupted, "items.Index 0.small",
         "Number <1.5> does not fit in Int8."},
        {R"({"items":[{"mass":1,"small":128}]})", K::dataCorrupted, "items.Index 0.small",
         "Number <128> does not fit in Int8."},
        {R"({"items":[{"mass":1,"small":true}]})", K::typeMismatch, "items.Index 0.small",
         "Expected to decode Int8 but found a boolean instead."},
        {R"({"items":{}})", K::typeMismatch, "items", "Expected to decode Array<Any> but found a dictionary instead."},
        {R"([])", K::typeMismatch, "", "Expected to decode Dictionary<String, Any> but found an array instead."},
        {R"({"items":[)", K::dataCorrupted, "", nullptr},
        {R"({"items":[]} x)", K::dataCorrupted, "", nullptr},
        {R"({"items":[{"mass":1e400,"small":1}]})", K::dataCorrupted, "", nullptr},
        {"{\"items\":[{\"mass\":1,\"small\":1}],\"\xFF\":1}", K::dataCorrupted, "", nullptr},
        {"", K::dataCorrupted, "", nullptr},
    };
    for (const auto& c : cases) {
        try {
            JSONDecoder().decode<Outer>(c.json);
            // ADD_FAILURE lets the loop go on, so one wrong case does not hide the others.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.json;
            EXPECT_EQ(error.codingPath().description(), c.path) << c.json;
            if (c.description) {
                EXPECT_EQ(error.debugDescription(), c.description) << c.json;
            }
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
    // Raw values, UUIDs and Base64 that do not parse.
    EXPECT_THROW(JSONDecoder().decode<IonType>("5"), DecodingError);
    EXPECT_THROW(JSONDecoder().decode<Channel>(R"("hg")"), DecodingError);
    EXPECT_THROW(JSONDecoder().decode<Support::UUID>(R"("E621E1F8")"), DecodingError);
    // The text has seven characters; without its closing padding it is refused, not completed.
    EXPECT_THROW(JSONDecoder().decode<Support::Data>(R"("AP8QgH8")"), DecodingError);
    EXPECT_THROW(JSONDecoder().decode<bool>("1"), DecodingError);
    // Two case names in one object leave no single case to choose.
    EXPECT_THROW(JSONDecoder().decode<Shape>(R"({"gauss":{},"flat":{}})"), DecodingError);
    try {
        JSONDecoder().decode<IonType>("5");
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Cannot initialize IonType from invalid Int value 5");
        EXPECT_EQ(error.caseName(), "dataCorrupted");
    }
}

TEST(JSONCoding, RefusesDeepNestingWithoutCrashing) {
    // The brackets balance, so depth alone is the reason for the refusal. The accepted depth must
    // be at least 500 and stay below 100000, where a parser recursing once per level could exhaust
    // its stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(JSONDecoder::parse(deep), DecodingError);
    const std::string fine = std::string(500, '[') + std::string(500, ']');
    EXPECT_NO_THROW(JSONDecoder::parse(fine));
}

TEST(JSONCoding, NonFiniteNumbersAndBadTextCannotBeWritten) {
    Outer outer{{{1, 1}, {NAN, 2}}};
    try {
        JSONEncoder().encode(outer);
        ADD_FAILURE() << "NaN written";
    } catch (const Support::EncodingError& error) {
        // The path names the second item's mass, so encoding tracks its position as decoding does.
        EXPECT_EQ(error.codingPath().description(), "items.Index 1.mass");
        EXPECT_EQ(error.debugDescription(), "Unable to encode Double.nan directly in JSON.");
        EXPECT_EQ(error.caseName(), "invalidValue");
    }
    EXPECT_THROW(JSONEncoder().encode(-INFINITY), Support::EncodingError);
    // These two bytes are an overlong spelling of U+0000, which UTF-8 forbids.
    EXPECT_THROW(JSONEncoder().encode(std::string("\xC0\x80")), Support::EncodingError);
}

TEST(JSONCoding, PythonReadsWhatCorvaleWrites) {
    const auto path = temporaryFile("sample.json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary) << JSONEncoder().encode(makeSample());
    EXPECT_EQ(runPython("read-json " + path.string()), 0);
}

TEST(JSONCoding, CorvaleReadsWhatPythonWrites) {
    const auto path = temporaryFile("python.json");
    // ASSERT stops here if the script fails, as there would be no usable file to decode.
    ASSERT_EQ(runPython("write-json " + path.string()), 0);
    const Sample sample = JSONDecoder().decode<Sample>(readFile(path));
    EXPECT_EQ(sample, makeSample());
}

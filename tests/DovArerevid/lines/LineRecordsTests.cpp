/*
 * Pins down the small records that go with a line: quality grades, the reading at one gain, the
 * arrays per dynode and the processing errors. Most tests build a value directly and compare its
 * text, JSON or equality. The archive test instead reads files below CORVALE_TEST_DATA, which the
 * build must define as a string, and passes the unarchived root object to LineDynode.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>

#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/DataProcessingError.hpp"
#include "DovArerevid/lines/LineAtGain.hpp"
#include "DovArerevid/lines/LineDynode.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"

using namespace DovArerevid;

TEST(Quality, RawValuesOrderAndCaseTests) {
    EXPECT_EQ(allQualities().front(), Quality::notApplicable);
    EXPECT_EQ(allQualities().back(), Quality::excellent);
    EXPECT_LT(Quality::notApplicable, Quality::fail);
    // Raw values run from 0 to 5. A number on either side of that range gives no quality instead
    // of being clamped to the nearest one.
    const struct {
        int64_t raw;
        std::optional<Quality> quality;
    } cases[] = {{0, Quality::notApplicable}, {5, Quality::excellent}, {6, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(qualityFromRaw(c.raw), c.quality) << c.raw;
    Quality q = Quality::excellent;
    // Passing false leaves the current value alone; only true assigns the case. Clearing a case
    // that is not set therefore cannot disturb the one that is.
    setCase(q, Quality::fair, false);
    EXPECT_EQ(q, Quality::excellent);
    setCase(q, Quality::fair, true);
    EXPECT_TRUE(isCase(q, Quality::fair));
    EXPECT_EQ(hashValue(Quality::good), hashValue(Quality::good));
}

TEST(LineAtGain, DescriptionAndRawAmplitudeText) {
    // The raw amplitude of 1023.4 appears as the whole number 1023, or 0x03FF in hexadecimal.
    LineAtGain record(Instruments::Gain::gain2, std::nullopt, 0.0123f, 1023.4f, 2.0e-6, false);
    EXPECT_EQ(LineAtGain(std::nullopt, std::nullopt, 0.0123f, std::nullopt, 1.5e-6, false).description(),
              "12.3mV @ 1.50\u00b5s");
    Testing::TestSpectrum spectrum;
    // The number after the @ is the sample index of the peak: (2.0e-6 - 1.0e-6) / 1e-9 = 1000, or
    // 0x03E8. The spectrum holds just 10 samples, so the index is computed from the times and is
    // not limited by the sample count.
    spectrum.setSamples(1.0e-6, 1e-9, std::vector<float>(10, 0));
    EXPECT_EQ(record.rawAmplitudeText(&spectrum, true), "0x03FF@0x03E8");
    EXPECT_EQ(record.rawAmplitudeText(&spectrum, false), "1023@1000");
    EXPECT_EQ(record.rawAmplitudeText(nullptr, false), std::nullopt);
    // A raw amplitude of 0 counts as no reading, so it gives no text, just like a missing
    // spectrum.
    record.rawAmplitudeAtPeak = 0;
    EXPECT_EQ(record.rawAmplitudeText(&spectrum, true), std::nullopt);
    // A sampling interval of 0 gives an index that is no number: no text rather than garbage.
    record.rawAmplitudeAtPeak = 12;
    spectrum.sampleInterval = 0;
    EXPECT_EQ(record.rawAmplitudeText(&spectrum, false), std::nullopt);
}

TEST(LineAtGain, KeyedFormWithNullsAndFreshIds) {
    const LineAtGain record(std::nullopt, std::nullopt, 0.5f, std::nullopt, 1e-6, true);
    const std::string json = Support::JSONEncoder().encode(record);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It fixes the written key order, which differs from the key integers below: gain is
    // written first but has the integer 4.
    EXPECT_EQ(json.rfind(R"({"gain":null,"definition":null,"amplitudeAtPeak":0.5,"rawAmplitudeAtPeak":null,)", 0), 0u)
        << json;
    // This text leaves out the optional keys that the encoded record writes as null. Both forms
    // must decode to the same empty optionals.
    const auto a =
        Support::JSONDecoder().decode<LineAtGain>(R"({"amplitudeAtPeak":0.5,"timeAtPeak":1e-6,"isClipped":true})");
    const auto b = Support::JSONDecoder().decode<LineAtGain>(json);
    EXPECT_FALSE(a.gain);
    EXPECT_FALSE(a.definition);
    // The id is not stored, so each of the two decoded records gets its own, and equality and hash
    // have to disregard it.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LineAtGain>{}(a), std::hash<LineAtGain>{}(b));
    // isClipped is required; without it decoding throws rather than assuming false.
    EXPECT_THROW((void)Support::JSONDecoder().decode<LineAtGain>(R"({"amplitudeAtPeak":0.5,"timeAtPeak":1e-6})"),
                 Support::DecodingError);
    // Equality also passes over amplitudeAtPeak: 2 and 0.5 still compare equal, while a change of
    // isClipped does not. Code that needs to notice a new amplitude must compare that field
    // itself.
    LineAtGain louder = b;
    louder.amplitudeAtPeak = 2;
    EXPECT_EQ(louder, b);
    louder.isClipped = false;
    EXPECT_NE(louder, b);
    // The integers are checked in both directions, so a key that is moved or renamed fails here.
    // They end at 5, which leaves 6 without a text.
    const struct {
        const char* text;
        int value;
    } keys[] = {{"amplitudeAtPeak", 0},    {"timeAtPeak", 1}, {"isClipped", 2},
                {"rawAmplitudeAtPeak", 3}, {"gain", 4},       {"definition", 5}};
    for (const auto& k : keys) {
        EXPECT_EQ(LineAtGain::codingKey(k.value), k.text);
        EXPECT_EQ(LineAtGain::codingKeyValue(k.text), k.value);
    }
    EXPECT_EQ(LineAtGain::codingKey(6), std::nullopt);
    EXPECT_EQ(LineAtGain::codingKeyValue("id"), std::nullopt);
}

TEST(DataProcessingError, Messages) {
    // what() returns a C string, so the text is compared by its characters and not by its address.
    EXPECT_STREQ(DataProcessingError::invalidIntervalBoundaries("[1, 0]").what(),
                 "Interval boundaries ([1, 0]) are invalid");
    EXPECT_STREQ(DataProcessingError::failedAlgorithm("x").what(), "Execution of x failed");
    EXPECT_STREQ(DataProcessingError::failedToAssignLineAmplitudes().what(), "Failed to assign line amplitudes");
    EXPECT_STREQ(DataProcessingError::unconvertedDnAmplitudes().what(), "DN amplitudes have not been converted yet");
    EXPECT_EQ(DataProcessingError::failedAlgorithm("a"), DataProcessingError::failedAlgorithm("a"));
    // The argument takes part in equality, so the same kind of error with another name is a
    // different error.
    EXPECT_FALSE(DataProcessingError::failedAlgorithm("a") == DataProcessingError::failedAlgorithm("b"));
}

TEST(LineDynode, IndicesOutsideTheArraysAreIgnored) {
    LineDynode empty(0, 1.0f, 2.0, true);
    EXPECT_TRUE(empty.amplitudeAtPeak.empty() && empty.timeAtPeak.empty() && empty.saturated.empty());
    // Three entries have the valid indices 0 to 2, so 3 is the first one outside. Reading there
    // gives no value, and writing there neither grows the arrays nor changes an entry.
    LineDynode three(3, 1.0f, 2.0, false);
    EXPECT_EQ(three.amplitude(3), std::nullopt);
    // The value comes first and the index second, the same order as in setSaturated.
    three.setAmplitude(5, 3);
    three.setSaturated(true, 3);
    EXPECT_EQ(three.amplitudeAtPeak, (std::vector<float>{1, 1, 1}));
    three.setSaturated(true, 1);
    EXPECT_EQ(three.isSaturated(1), true);
    EXPECT_EQ(three.copy()->saturated, three.saturated);
}

namespace {

Support::KeyedArchiveObject archivedRoot(const std::string& file) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/" + file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened yields an empty byte list, which then goes to the
    // unarchiver.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Support::KeyedUnarchiver(bytes).rootObject();
}

// A record with the fields but without the six-value construction.
struct FieldsOnly {
    Support::UUID id;
    std::optional<Instruments::Gain> gain;
    std::optional<Support::UUID> definition;
    float amplitudeAtPeak = 0;
    std::optional<float> rawAmplitudeAtPeak;
    double timeAtPeak = 0;
    bool isClipped = false;
};

} // namespace

// Archives written by tests/data/DovArerevid/make_line_dynode_archives.py.
TEST(LineDynode, DecodesItsArchivedArrays) {
    const auto full = LineDynode::fromArchivedObject(archivedRoot("line-dynode.archive"));
    EXPECT_EQ(full->amplitudeAtPeak, (std::vector<float>{0.25f, 1.5f, 3.0f}));
    EXPECT_EQ(full->timeAtPeak, (std::vector<double>{1.25e-6, 2.5e-6, 5e-6}));
    EXPECT_EQ(full->saturated, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(full->isSaturated(1), true);

    // A member that is not a list, and one that is missing, give empty arrays.
    const auto partial = LineDynode::fromArchivedObject(archivedRoot("line-dynode-partial.archive"));
    // Each array is decoded independently, so a bad or absent neighbour does not cost the readable
    // one. The lengths can then differ, here 2, 0 and 0, and one array's size says nothing about
    // the others.
    EXPECT_EQ(partial->amplitudeAtPeak, (std::vector<float>{2.0f, 4.0f}));
    EXPECT_TRUE(partial->timeAtPeak.empty());
    EXPECT_TRUE(partial->saturated.empty());
}

TEST(LineAtGain, AdoptsTheGainRecordInterface) {
    // These are checked while compiling, so a type that stops fitting the interface breaks the
    // build instead of failing a test at run time.
    static_assert(LineAtGainProtocol<LineAtGain>);
    static_assert(!LineAtGainProtocol<FieldsOnly>);
    static_assert(!LineAtGainProtocol<LineDynode>);
    LineAtGain record(std::nullopt, std::nullopt, 1.5f, 7.0f, 2e-6, true);
    EXPECT_EQ(record.amplitudeAtPeak, 1.5f);
    EXPECT_EQ(record.rawAmplitudeAtPeak, 7.0f);
    EXPECT_EQ(record.timeAtPeak, 2e-6);
    EXPECT_TRUE(record.isClipped);
}

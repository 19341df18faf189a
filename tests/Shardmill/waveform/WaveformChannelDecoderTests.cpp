/*
 * Exercises the three steps of the channel decoder separately: join puts fragments into one byte
 * buffer by word offset, plain takes each big-endian word as a sample, and decompress runs Rice
 * blocks over such words. The tests build input as words, turn it into bytes where join needs
 * them, and compare samples, compression factor and error text. Messages handed to the report
 * callback are collected in a vector local to the test, so their order and wording are checked
 * too.
 */
#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/waveform/Rice.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"
#include "TelemetryWriter/RiceEncoder.hpp"

using namespace Shardmill;

namespace {

// Gives a rising sequence from `first`, four bytes per word, so a second fragment can continue the
// first one's numbering and a word's value shows its place after joining.
std::vector<uint8_t> bytesOfWords(size_t count, uint32_t first = 0) {
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) words[i] = first + uint32_t(i);
    std::vector<uint8_t> bytes;
    TelemetryWriter::appendBigEndian(bytes, words);
    return bytes;
}

// Gives the error text of a failed join, or "joined" when nothing is thrown, so a missing error
// shows up as a text mismatch.
std::string mergeFailure(const WaveformChannelDecoder& decoder, std::vector<WaveformFragment> fragments) {
    try {
        decoder.join(std::move(fragments));
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::fragmentMergingError);
        return error.text();
    }
    return "joined";
}

} // namespace

TEST(WaveformChannelDecoder, JoinsFragmentsInOffsetOrder) {
    WaveformChannelDecoder decoder{12, "targetWaveform", 0, {}};
    const auto first = bytesOfWords(80, 0);
    const auto second = bytesOfWords(3, 80);
    // The later fragment is passed first. Word 80 must still hold 80, the start of the second
    // sequence.
    const auto joined = decoder.join({{80, second}, {0, first}});
    EXPECT_EQ(WaveformChannelDecoder::bigEndianWords(joined).size(), 83u);
    EXPECT_EQ(WaveformChannelDecoder::bigEndianWords(joined)[80], 80u);

    const auto shortFirst = bytesOfWords(79);
    EXPECT_EQ(mergeFailure(decoder, {{0, shortFirst}, {80, second}}),
              "Event #12 targetWaveform fragment position 79 should be 80");
    // Two fragments at offset 0: the reported position 80 is the end of the 80-word one, so equal
    // offsets keep the order in which they were passed.
    EXPECT_EQ(mergeFailure(decoder, {{0, first}, {0, second}}),
              "Event #12 targetWaveform fragment position 80 should be 0");
    EXPECT_EQ(mergeFailure(decoder, {{5, first}}), "Event #12 targetWaveform fragment position 0 should be 5");
    // A fragment whose length is no whole number of words ends on the words it filled.
    const std::vector<uint8_t> sixty(60, 1), more(4, 2);
    EXPECT_EQ(mergeFailure(WaveformChannelDecoder{3, "midGainWaveform", 0, {}}, {{0, sixty}, {16, more}}),
              "Event #3 midGainWaveform fragment position 15 should be 16");
    // No fragments is not an error and gives an empty buffer.
    EXPECT_TRUE(decoder.join({}).empty());
}

TEST(WaveformChannelDecoder, PlainWordsAreOneSampleEach) {
    std::vector<std::string> reports;
    WaveformChannelDecoder decoder{1, "lowGainWaveform", 8, [&](const std::string& text) { reports.push_back(text); }};
    // The first four bytes form 0x00000102; the two left over are too few for a word and are
    // dropped.
    const std::vector<uint8_t> six{0, 0, 1, 2, 9, 9};
    const auto result = decoder.plain(WaveformChannelDecoder::bigEndianWords(six));
    EXPECT_EQ(result.samples, std::vector<int32_t>{0x102});
    EXPECT_EQ(result.compressionFactor, 1.0);
    EXPECT_EQ(reports, std::vector<std::string>{" Extracted waveform lowGainWaveform with 1 samples (expected 8)"});
    // The word is 2^31, one more than an int32_t sample can hold.
    EXPECT_THROW(decoder.plain(std::vector<uint32_t>{0x80000000u}), ShardmillError);
}

TEST(WaveformChannelDecoder, CompressedChannelsAreCutToTheExpectedCount) {
    std::vector<uint32_t> samples(530);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint32_t(400 + (i * 7) % 50);
    const auto words = TelemetryWriter::RiceEncoder(4, 10, 64).words(samples);

    // 512 cuts the 530 decoded samples, 600 exceeds them so all stay, and 0 keeps none rather than
    // meaning no limit.
    for (int64_t expected : {512, 600, 0}) {
        std::vector<std::string> reports;
        WaveformChannelDecoder decoder{1, "highGainWaveform", expected,
                                       [&](const std::string& text) { reports.push_back(text); }};
        const auto result = decoder.decompress(words, 10, 64);
        const size_t kept = std::min<size_t>(size_t(expected), 530);
        ASSERT_EQ(result.samples.size(), kept);
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(result.samples[i], int32_t(samples[i]));
        ASSERT_EQ(reports.size(), 2u);
        // Every block is decoded and counted, whatever is kept.
        const std::string decoded = "530";
        EXPECT_EQ(reports[0], " Extracted compressed waveform highGainWaveform with " + decoded + " samples (expected " +
                                  std::to_string(expected) + ")");
        EXPECT_EQ(reports[1].rfind(decoded + " Rice encoded samples (", 0), 0u);

        // The factor must equal the mean over all blocks of a full decode, even when the expected
        // count cuts samples off or is 0.
        Rice reference(words, 4, 10, 64);
        std::vector<uint32_t> ignored;
        reference.decodeAll(ignored);
        EXPECT_DOUBLE_EQ(result.compressionFactor, reference.diagnostic().meanCompressionFactor());
    }

    RiceDiagnostics twoBlocks;
    twoBlocks.blockCompressionFactor = {2.0, 4.0};
    EXPECT_EQ(twoBlocks.meanCompressionFactor(), 3.0);
}

// With 12-bit samples the selector and k take the top six bits and the first sample bits 25 to 14,
// so the code 011 has to sit at bits 13 to 11. One zero and remainder 1 give 3, which maps to -1
// and takes the prediction below 0.
TEST(WaveformChannelDecoder, RiceFailureBecomesRiceDecodingError) {
    // First order from 0 with residual -1.
    const std::vector<uint32_t> words{0x80000000u | (0u << 26) | (0u << 16) | (0b011u << 11)};
    WaveformChannelDecoder decoder{1, "targetWaveform", 64, {}};
    try {
        decoder.decompress(words, 12, 64);
        FAIL();
    } catch (const ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::riceDecodingError);
        EXPECT_EQ(std::string(error.what()).rfind("Rice decoding failed: @ byte # ", 0), 0u) << error.what();
    }
    // No words: nothing decoded and no factor.
    const auto empty = decoder.decompress({}, 12, 64);
    EXPECT_TRUE(empty.samples.empty());
    // The mean over no blocks is NaN, which compares unequal even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(empty.compressionFactor));
}

// 3000 words are 96000 bits, exactly 8000 blocks of 12 bits, so 4096000 samples are counted while
// two blocks' worth, 1024, are kept.
TEST(WaveformChannelDecoder, DamagedRiceDataCannotExpandWithoutBound) {
    // Every 12 bits of zeros read as a constant block of 512 samples: all are
    // counted, no more than the expected count kept.
    const std::vector<uint32_t> zeros(3000, 0);
    std::vector<std::string> reports;
    WaveformChannelDecoder decoder{1, "highGainWaveform", 1024,
                                   [&](const std::string& text) { reports.push_back(text); }};
    const auto result = decoder.decompress(zeros, 10, 512);
    EXPECT_EQ(result.samples.size(), 1024u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0], " Extracted compressed waveform highGainWaveform with " + std::to_string(3000 * 32 / 12 * 512) +
                              " samples (expected 1024)");
}

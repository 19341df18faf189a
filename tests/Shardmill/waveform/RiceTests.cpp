#include "Shardmill/waveform/Rice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "Reference/RiceReferenceDecoder.hpp"
#include "TelemetryWriter/RiceEncoder.hpp"

using Shardmill::Rice;
using Shardmill::RiceBitStream;
using Shardmill::RiceDiagnostics;
using TelemetryWriter::RiceEncoder;
using TestReference::RiceReferenceDecoder;

namespace {

// Packs a text of '0' and '1' (blanks ignored) into words, first bit most
// significant, the last word filled with zeros.
std::vector<uint32_t> bitsToWords(const std::string& text) {
    std::vector<uint32_t> words;
    int used = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (used == 0) words.push_back(0);
        if (c == '1') words.back() |= 1u << (31 - used);
        used = (used + 1) % 32;
    }
    return words;
}

std::string bitsOf(uint32_t value, int count) {
    std::string text;
    for (int i = count - 1; i >= 0; --i) text += (value >> i) & 1 ? '1' : '0';
    return text;
}

// Decodes `words` block by block with the decoder and with the bit-by-bit
// reference, and checks after every block that both gave the same samples,
// the same error and the same reader position; at the end, the same
// diagnostics. Yields the number of samples decoded.
size_t checkAgainstReference(const std::vector<uint32_t>& words, int64_t kBits, int64_t valueSize, int64_t blockSize,
                             const std::string& what) {
    Rice rice(words, kBits, valueSize, blockSize);
    RiceReferenceDecoder reference(words, kBits, valueSize, blockSize);
    std::vector<uint32_t> samples, expected;
    const std::string setup = what + " (k bits " + std::to_string(kBits) + ", size " + std::to_string(valueSize) +
                              ", block " + std::to_string(blockSize) + ", " + std::to_string(words.size()) + " words)";
    for (int block = 0; block < 100000 && !reference.endOfBits(); ++block) {
        std::optional<std::string> error;
        try {
            rice.decode(samples);
        } catch (const Rice::RiceError& e) {
            error = e.payload();
            EXPECT_EQ(e.errorCase(), Rice::RiceError::Case::overflowError) << setup;
        }
        const auto expectedError = reference.decode(expected);
        EXPECT_EQ(error, expectedError) << setup << " block " << block;
        EXPECT_EQ(samples, expected) << setup << " block " << block;
        EXPECT_EQ(rice.endOfBits(), reference.endOfBits()) << setup << " block " << block;
        EXPECT_EQ(rice.bits().bytePointer(), reference.bytePointer()) << setup << " block " << block;
        EXPECT_EQ(rice.bits().bitPointer(), reference.bitPointer()) << setup << " block " << block;
        if (error || expectedError || testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(rice.diagnostic().blockMethod, reference.blockMethod()) << setup;
    EXPECT_EQ(rice.diagnostic().blockCompressionFactor, reference.blockCompressionFactor()) << setup;
    return expected.size();
}

} // namespace

TEST(RiceBitStream, DeliversWordsMostSignificantBitFirstAndRereadsTheLastByteAfterTheEnd) {
    const std::vector<uint32_t> words{0x12345678u, 0x000000A5u};
    RiceBitStream bits(words);
    EXPECT_EQ(bits.readBits(4), 0x1u);
    EXPECT_EQ(bits.readBits(8), 0x23u);
    EXPECT_EQ(bits.readBits(20), 0x45678u);
    EXPECT_EQ(bits.bytePointer(), 3);  // the byte just used up is kept until more bits are asked for
    EXPECT_EQ(bits.bitPointer(), -1);
    EXPECT_EQ(bits.readBits(32), 0xA5u);
    EXPECT_FALSE(bits.endOfBits());
    EXPECT_EQ(bits.readBits(1), 0u);
    EXPECT_TRUE(bits.endOfBits());
    EXPECT_EQ(bits.readBits(8), 0xA5u);
    EXPECT_TRUE(bits.endOfBits());
}

TEST(RiceBitStream, AgreesWithBitByBitReadingForAnySequenceOfReads) {
    // A literal reader over the same bytes, one bit at a time.
    struct Reference {
        std::vector<uint8_t> bytes;
        int64_t bitPointer = 7, bytePointer = 0;
        bool end = false;
        uint32_t read(int n) {
            uint32_t acc = 0;
            for (int i = 0; i < n; ++i) {
                if (bitPointer < 0) {
                    if (bytePointer >= int64_t(bytes.size()) - 1) {
                        bitPointer = 7;
                        end = true;
                        return 0;
                    }
                    ++bytePointer;
                    bitPointer = 7;
                }
                acc = acc << 1 | ((bytes[size_t(bytePointer)] >> bitPointer) & 1u);
                --bitPointer;
            }
            return acc;
        }
    };
    std::mt19937 random(7);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<uint32_t> words(1 + random() % 6);
        for (auto& w : words) w = random() % 4 == 0 ? 0 : uint32_t(random());
        Reference reference;
        for (uint32_t w : words)
            for (int s = 24; s >= 0; s -= 8) reference.bytes.push_back(uint8_t(w >> s));
        RiceBitStream bits(words);
        for (int step = 0; step < 40; ++step) {
            if (random() % 3 == 0) {
                // Bits one at a time until a 1 bit or the end of the bits.
                uint64_t zeros = 0;
                while (reference.read(1) == 0 && !reference.end) ++zeros;
                const uint64_t run = bits.readZeroRun();
                ASSERT_EQ(bits.endOfBits(), reference.end) << "trial " << trial << " step " << step;
                if (!reference.end) { ASSERT_EQ(run, zeros); }
            } else {
                const int n = 1 + int(random() % 32);
                ASSERT_EQ(bits.readBits(n), reference.read(n)) << "trial " << trial << " step " << step;
                ASSERT_EQ(bits.endOfBits(), reference.end);
            }
            ASSERT_EQ(bits.bytePointer(), reference.bytePointer);
            ASSERT_EQ(bits.bitPointer(), reference.bitPointer) << "trial " << trial << " step " << step;
        }
    }
}

TEST(RiceBitStream, CodesInARowAgreeWithPiecewiseReads) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 200; ++trial) {
        // Sparse and dense ones, so that runs are short, long and past the escape length.
        std::vector<uint32_t> words(1 + random() % 12);
        const uint32_t density = random() % 3;
        for (auto& w : words) w = density == 0 ? uint32_t(random()) & uint32_t(random()) & uint32_t(random()) : uint32_t(random());
        if (trial % 7 == 0) words[words.size() / 2] = 0;
        RiceBitStream batch(words), piecewise(words);
        const int bits = 1 + int(random() % 8);
        while (!batch.endOfBits()) {
            const int64_t count = 1 + int64_t(random() % 20);
            std::vector<std::pair<uint64_t, uint32_t>> codes;
            const int64_t read = batch.readRiceCodes(bits, 47, count, [&](uint64_t run, uint32_t remainder) {
                codes.emplace_back(run, remainder);
                return codes.size() < 15;  // stop early now and then
            });
            ASSERT_EQ(read, int64_t(codes.size()));
            ASSERT_LE(read, count);
            for (const auto& [run, remainder] : codes) {
                ASSERT_EQ(piecewise.readZeroRun(), run) << "trial " << trial;
                ASSERT_NE(run, 47u);
                ASSERT_EQ(piecewise.readBits(bits), remainder);
                ASSERT_FALSE(piecewise.endOfBits());
            }
            ASSERT_EQ(batch.bytePointer(), piecewise.bytePointer()) << "trial " << trial;
            ASSERT_EQ(batch.bitPointer(), piecewise.bitPointer());
            if (read == 0) {
                // What the batch cannot read is read piece by piece, by both.
                const uint64_t run = batch.readZeroRun();
                ASSERT_EQ(piecewise.readZeroRun(), run);
                ASSERT_EQ(batch.readBits(bits), piecewise.readBits(bits));
                ASSERT_EQ(batch.endOfBits(), piecewise.endOfBits());
            }
        }
    }
}

TEST(RiceBitStream, GroupsOfCodesAgreeWithPiecewiseReads) {
    std::mt19937 random(9);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint32_t> words(1 + random() % 16);
        const uint32_t density = random() % 3;
        for (auto& w : words) w = density == 0 ? uint32_t(random()) & uint32_t(random()) & uint32_t(random()) : uint32_t(random());
        if (trial % 5 == 0) words[words.size() / 2] = 0;
        RiceBitStream grouped(words), piecewise(words);
        const int bits = 1 + int(random() % 12);
        const int size = std::array{1, 4, 8}[trial % 3];
        while (!grouped.endOfBits()) {
            const int64_t groups = 1 + int64_t(random() % 6);
            std::vector<std::pair<uint64_t, uint64_t>> codes, group;
            const int64_t read = grouped.readRiceGroups(
                bits, groups,
                [&](auto& next) {
                    group.clear();
                    uint64_t used = 0;
                    for (int i = 0; i < size; ++i) {
                        uint64_t run = 0, value = 0;
                        next(run, value);
                        group.emplace_back(run, value);
                        used += run + uint64_t(bits) + 1;
                    }
                    return random() % 8 == 0 ? ~uint64_t(0) : used;  // refused now and then
                },
                [&] { codes.insert(codes.end(), group.begin(), group.end()); });
            ASSERT_EQ(read * size, int64_t(codes.size()));
            for (const auto& [run, value] : codes) {
                ASSERT_EQ(piecewise.readZeroRun(), run) << "trial " << trial;
                ASSERT_EQ(piecewise.readBits(bits) | (uint64_t(1) << bits), value) << "trial " << trial;
                ASSERT_FALSE(piecewise.endOfBits());
            }
            ASSERT_EQ(grouped.bytePointer(), piecewise.bytePointer()) << "trial " << trial;
            ASSERT_EQ(grouped.bitPointer(), piecewise.bitPointer());
            if (read < groups) {
                // Both go on by one code read piece by piece.
                ASSERT_EQ(grouped.readZeroRun(), piecewise.readZeroRun());
                ASSERT_EQ(grouped.readBits(bits), piecewise.readBits(bits));
                ASSERT_EQ(grouped.endOfBits(), piecewise.endOfBits());
            }
        }
    }
}

TEST(Rice, DecodesHandMadeBlocks) {
    struct Case {
        const char* name;
        std::string bits;
        int64_t blockSize;
        std::vector<uint32_t> samples;
    };
    const Case cases[] = {
        // Constant block: 64 copies of the value, whatever follows.
        {"constant", "00" + bitsOf(5, 10) + "1111 1111 1111 1111 1111", 64, std::vector<uint32_t>(64, 5)},
        // Raw samples.
        {"raw", "01" + bitsOf(1, 10) + bitsOf(1023, 10) + bitsOf(512, 10), 3, {1, 1023, 512}},
        // First order, k = 0: quotient 2 with remainder 1 is +3; quotient 1 with remainder 1 is -1.
        {"first order", "10 0000" + bitsOf(100, 10) + "001 1" + "01 1", 3, {100, 103, 102}},
        // Escape: 47 zeros, a one, then 0xFFF in 12 bits is -1.
        {"escape", "10 0011" + bitsOf(500, 10) + std::string(47, '0') + "1" + bitsOf(0xFFF, 12), 2, {500, 499}},
        // Escape of the largest positive residual, 2048 for 10-bit samples.
        {"escape +2048", "10 0011" + bitsOf(0, 10) + std::string(47, '0') + "1" + bitsOf(1024, 12), 2, {0, 1024}},
        // Second order: x = r + 2p - pp, k = 1 (two remainder bits).
        {"second order", "11 0001" + bitsOf(10, 10) + bitsOf(20, 10) + "1 00" + "01 11", 4, {10, 20, 30, 39}},
        // A block shorter than the second order's two leading samples holds just those.
        {"second order, block of one", "11 0001" + bitsOf(10, 10) + bitsOf(20, 10) + "1 00", 1, {10, 20}},
        // A run of more than 47 zeros is an ordinary quotient: 48 is +24, times 2^(k+1) = 2 → 48.
        {"long run", "10 0000" + bitsOf(0, 10) + std::string(48, '0') + "1 0", 2, {0, 48}},
    };
    for (const auto& c : cases) {
        const auto words = bitsToWords(c.bits);
        Rice rice(words, 4, 10, c.blockSize);
        EXPECT_EQ(rice.decode(), c.samples) << c.name;
    }
}

TEST(Rice, ShortFinalBlockStopsAtTheEndOfTheBits) {
    // Selector 2, k = 7, first sample 63, then sixteen zeros: the residual read
    // meets the end.
    const auto words = bitsToWords("10 0111 0000111111 0000000000000000");
    ASSERT_EQ(words.size(), 1u);
    Rice rice(words, 4, 10, 4);
    EXPECT_EQ(rice.decode(), std::vector<uint32_t>{63});
    EXPECT_TRUE(rice.endOfBits());
    ASSERT_EQ(rice.diagnostic().blockMethod, std::vector<int64_t>{2});
    EXPECT_DOUBLE_EQ(rice.diagnostic().blockCompressionFactor[0], 40.0 / 24.0);
    rice.diagnostic().numberOfsamples = 1;
    EXPECT_EQ(rice.description(),
              "1 Rice encoded samples (4 bytes)\n Block #0  Method: 2 Compression Factor: 1.67\n"
              " Mean Compression Factor: 1.67");
}

TEST(Rice, DataEndingWithACompleteBlockGivesNoFurtherBlock) {
    // One raw block of three 10-bit samples fills the word exactly.
    const auto words = bitsToWords("01" + bitsOf(7, 10) + bitsOf(8, 10) + bitsOf(9, 10));
    ASSERT_EQ(words.size(), 1u);
    Rice rice(words, 4, 10, 3);
    EXPECT_EQ(rice.decode(), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_FALSE(rice.endOfBits());
    EXPECT_TRUE(rice.decode().empty());  // no block of zeros from beyond the data
    EXPECT_TRUE(rice.endOfBits());
    EXPECT_EQ(rice.diagnostic().blockCompressionFactor.size(), 1u);

    // Fill bits too short for a block's head (selector and value) give no block
    // either: two raw samples leave 10 fill bits in the word.
    const auto filled = bitsToWords("01" + bitsOf(7, 10) + bitsOf(8, 10));
    ASSERT_EQ(filled.size(), 1u);
    Rice padded(filled, 4, 10, 2);
    std::vector<uint32_t> samples;
    padded.decodeAll(samples);
    EXPECT_EQ(samples, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(padded.diagnostic().numberOfsamples, 2);
    EXPECT_EQ(padded.diagnostic().blockMethod.size(), 1u);
}

TEST(Rice, OutOfRangePredictionThrowsOverflowAndRecordsTheBlock) {
    // First order from 0 with residual -1.
    const auto words = bitsToWords("10 0000" + bitsOf(0, 10) + "01 1" + std::string(64, '1'));
    Rice rice(words, 4, 10, 8);
    std::vector<uint32_t> samples{42};
    try {
        rice.decode(samples);
        FAIL() << "no overflow";
    } catch (const Rice::RiceError& error) {
        EXPECT_EQ(error.errorCase(), Rice::RiceError::Case::overflowError);
        EXPECT_EQ(error.payload().rfind("@ byte # 2: ", 0), 0u) << error.payload();
        EXPECT_EQ(std::string(error.what()), "Rice uncompress overflow error: " + error.payload());
    }
    EXPECT_EQ(samples, std::vector<uint32_t>{42});  // the failed block's samples are dropped
    EXPECT_EQ(rice.diagnostic().blockMethod, std::vector<int64_t>{2});

    // Deep in a long run of codes the failure is found at its own code: twenty
    // steps of +1, then steps of -2 until the eleventh goes below 0, which ends
    // at bit 89, in byte 11.
    std::string deep = "10 0000" + bitsOf(0, 10);
    for (int i = 0; i < 20; ++i) deep += "1 1";
    for (int i = 0; i < 40; ++i) deep += "01 0";
    Rice far(bitsToWords(deep), 4, 10, 64);
    try {
        far.decode();
        FAIL() << "no overflow";
    } catch (const Rice::RiceError& error) {
        EXPECT_EQ(error.payload().rfind("@ byte # 11: ", 0), 0u) << error.payload();
    }

    // The bound itself is accepted: 1023 + 1 = 1024 for 10-bit samples.
    const auto atBound = bitsToWords("10 0000" + bitsOf(1023, 10) + "1 1");
    Rice bounded(atBound, 4, 10, 2);
    EXPECT_EQ(bounded.decode(), (std::vector<uint32_t>{1023, 1024}));
    const auto beyond = bitsToWords("10 0000" + bitsOf(1023, 10) + "001 0");
    Rice over(beyond, 4, 10, 2);
    EXPECT_THROW(over.decode(), Rice::RiceError);
}

TEST(Rice, DiagnosticsTextWithoutBlocks) {
    RiceDiagnostics diagnostics;
    diagnostics.numberOfsamples = 128;
    diagnostics.dataSize = 100;
    EXPECT_EQ(diagnostics.description(), "128 Rice encoded samples (100 bytes)\n Mean Compression Factor: nan");
    EXPECT_TRUE(std::isnan(diagnostics.meanCompressionFactor()));
}

TEST(Rice, EmptyDataDecodesNothing) {
    Rice rice(std::vector<uint32_t>{}, 4, 12, 64);
    EXPECT_TRUE(rice.endOfBits());
    std::vector<uint32_t> samples;
    rice.decodeAll(samples);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(rice.decode().empty());
}

TEST(Rice, SamplesWrittenByTheEncoderComeBack) {
    std::mt19937 random(11);
    struct Setup { int valueSize; int blockSize; };
    const Setup setups[] = {{10, 64}, {12, 64}, {10, 512}, {12, 512}};
    for (const auto& setup : setups) {
        const uint32_t top = (1u << setup.valueSize) - 1;
        for (size_t length : {size_t(1), size_t(2), size_t(63), size_t(64), size_t(65), size_t(1000), size_t(4096)}) {
            // A flat baseline, a pulse, a fast ramp and noise, so that every method is chosen.
            std::vector<uint32_t> samples(length);
            for (size_t i = 0; i < length; ++i) {
                const size_t part = i * 4 / std::max<size_t>(length, 1);
                uint32_t v = 0;
                if (part == 0) v = 300;
                else if (part == 1) v = uint32_t(300 + 250 * std::exp(-double(i % 200) / 30.0));
                else if (part == 2) v = uint32_t((i * 37) % (top + 1));
                else v = uint32_t(random() % (top + 1));
                samples[i] = v;
            }
            for (auto forced : {std::optional<RiceEncoder::Method>{}, std::optional{RiceEncoder::Method::raw},
                                std::optional{RiceEncoder::Method::firstOrder}}) {
                const auto coded = RiceEncoder(4, setup.valueSize, setup.blockSize).encode(samples, forced);
                Rice rice(coded.words, 4, setup.valueSize, setup.blockSize);
                std::vector<uint32_t> decoded;
                rice.decodeAll(decoded);
                ASSERT_GE(decoded.size(), samples.size());
                decoded.resize(samples.size());
                ASSERT_EQ(decoded, samples) << setup.valueSize << "/" << setup.blockSize << " n=" << length;
            }
        }
    }
}

TEST(Rice, EncoderUsesEveryMethodAndEscapes) {
    // Constant, smooth, jumpy and curved blocks of 64 samples.
    std::vector<uint32_t> samples;
    for (int i = 0; i < 64; ++i) samples.push_back(17);
    for (int i = 0; i < 64; ++i) samples.push_back(uint32_t(100 + i / 8));
    for (int i = 0; i < 64; ++i) samples.push_back(i % 2 ? 1023 : 0);
    for (int i = 0; i < 64; ++i) samples.push_back(uint32_t(i * i / 8));
    const auto coded = RiceEncoder(4, 10, 64).encode(samples);
    ASSERT_EQ(coded.methods.size(), 4u);
    EXPECT_EQ(coded.methods[0], RiceEncoder::Method::constant);
    EXPECT_EQ(coded.methods[1], RiceEncoder::Method::firstOrder);
    EXPECT_EQ(coded.methods[2], RiceEncoder::Method::raw);
    EXPECT_EQ(coded.methods[3], RiceEncoder::Method::secondOrder);

    // One large jump in a smooth block is escaped rather than coded as a long run.
    std::vector<uint32_t> jump(64, 10);
    for (int i = 0; i < 64; ++i) jump[size_t(i)] = uint32_t(10 + i % 3);
    jump[40] = 1000;
    const auto escaped = RiceEncoder(4, 10, 64).encode(jump, RiceEncoder::Method::firstOrder);
    Rice rice(escaped.words, 4, 10, 64);
    EXPECT_EQ(rice.decode(), jump);
    std::vector<uint32_t> rest;
    rice.decodeAll(rest);
    EXPECT_TRUE(rest.empty());
}

TEST(Rice, AgreesWithTheBitByBitReferenceOnAnyStream) {
    std::mt19937 random(13);
    const int64_t valueSizes[] = {1, 2, 3, 5, 8, 10, 12, 14, 16, 20, 24, 29, 30};
    const int64_t blockSizes[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 512};
    auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
    // Streams made by the encoder from smooth, noisy and jumpy samples, whole,
    // cut after any word and cut inside a code (the rest of the word zeros
    // or ones).
    for (int trial = 0; trial < 300; ++trial) {
        const int64_t kBits = 1 + int64_t(random() % 5), valueSize = pick(valueSizes);
        const int64_t blockSize = std::max<int64_t>(1, pick(blockSizes));
        const uint32_t top = uint32_t((uint64_t(1) << valueSize) - 1);
        std::vector<uint32_t> samples(1 + random() % 700);
        const double noise = std::ldexp(1.0, int(random() % uint32_t(valueSize)));
        std::normal_distribution<double> spread(0, noise / 8);
        double level = double(random() % (top + 1));
        for (auto& sample : samples) {
            if (random() % 97 == 0) level = double(random() % (top + 1));  // a jump, escaped or raw
            sample = uint32_t(std::clamp(level + spread(random), 0.0, double(top)));
        }
        const auto words = RiceEncoder(int(kBits), int(valueSize), int(blockSize)).words(samples);
        const size_t decoded = checkAgainstReference(words, kBits, valueSize, blockSize, "encoded");
        EXPECT_GE(decoded, samples.size());
        std::vector<uint32_t> cut(words.begin(), words.begin() + ptrdiff_t(random() % words.size()));
        checkAgainstReference(cut, kBits, valueSize, blockSize, "cut after a word");
        if (!cut.empty()) {
            const int keep = 1 + int(random() % 31);
            const uint32_t rest = (uint32_t(1) << (32 - keep)) - 1;
            cut.back() &= ~rest;
            checkAgainstReference(cut, kBits, valueSize, blockSize, "cut inside a word, zeros after");
            cut.back() |= rest;
            checkAgainstReference(cut, kBits, valueSize, blockSize, "cut inside a word, ones after");
        }
    }
    // Garbage: dense, sparse (long runs, escapes and runs past them) and mixed words.
    for (int trial = 0; trial < 1500; ++trial) {
        std::vector<uint32_t> words(1 + random() % 40);
        const uint32_t density = random() % 4;
        for (auto& w : words) {
            w = uint32_t(random());
            if (density >= 1) w &= uint32_t(random()) & uint32_t(random());
            if (density >= 2) w &= uint32_t(random()) & uint32_t(random());
            if (density == 3 && random() % 2) w = 0;
        }
        checkAgainstReference(words, 1 + int64_t(random() % 5), pick(valueSizes), pick(blockSizes), "garbage");
    }
    // All zeros, all ones and a single one bit at every place of a word.
    for (int64_t kBits = 1; kBits <= 5; ++kBits)
        for (int64_t valueSize : valueSizes)
            for (int64_t blockSize : {int64_t(0), int64_t(1), int64_t(64)}) {
                for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(9)}) {
                    checkAgainstReference(std::vector<uint32_t>(length, 0), kBits, valueSize, blockSize, "all zeros");
                    checkAgainstReference(std::vector<uint32_t>(length, ~0u), kBits, valueSize, blockSize, "all ones");
                }
                for (int bit = 0; bit < 32; bit += 3) {
                    std::vector<uint32_t> words(4, 0);
                    words[2] = 1u << bit;
                    checkAgainstReference(words, kBits, valueSize, blockSize, "one bit");
                }
            }
}

TEST(Rice, AgreesWithTheBitByBitReferenceForEveryParameterAndRunLength) {
    // A first- or second-order block with parameter k (every k the width
    // allows) whose codes have runs of every length up to far past the escape,
    // with remainders of zeros or ones, among short codes, followed by more
    // of the same or by the end of the data.
    std::mt19937 random(17);
    const uint64_t runs[] = {0, 1, 2, 7, 8, 15, 16, 31, 32, 46, 47, 48, 55, 56, 57, 63, 64, 65, 100, 127, 128, 200};
    for (int64_t kBits = 1; kBits <= 5; ++kBits)
        for (int64_t k = 0; k < (int64_t(1) << kBits); ++k)
            for (int64_t valueSize : {int64_t(10), int64_t(16), int64_t(30)})
                for (uint64_t run : runs) {
                    const int order = 1 + int(random() % 2);
                    std::string text = (order == 1 ? "10" : "11") + bitsOf(uint32_t(k), int(kBits));
                    const uint32_t start = uint32_t(1) << (valueSize - 1);
                    text += bitsOf(start, int(valueSize));
                    if (order == 2) text += bitsOf(start, int(valueSize));
                    for (int code = 0; code < 40; ++code) {
                        const uint64_t length = code % 5 == 4 ? run : random() % 3;
                        text += std::string(length, '0') + "1";
                        const int remainder = length == 47 ? int(valueSize) + 2 : int(k) + 1;
                        for (int i = 0; i < remainder; ++i) text += (random() % 2) ? '1' : '0';
                    }
                    const auto words = bitsToWords(text);
                    for (int64_t blockSize : {int64_t(4), int64_t(13), int64_t(64)}) {
                        checkAgainstReference(words, kBits, valueSize, blockSize, "runs of " + std::to_string(run));
                        // The same codes ending mid-way.
                        const std::vector<uint32_t> cut(words.begin(), words.begin() + ptrdiff_t(words.size() / 2 + 1));
                        checkAgainstReference(cut, kBits, valueSize, blockSize, "runs of " + std::to_string(run) + ", cut");
                    }
                }
}

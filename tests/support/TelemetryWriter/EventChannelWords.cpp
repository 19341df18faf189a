/*
 * Turns the samples of one channel into 32-bit words, in one of the current codings or in the
 * joined layout, and cuts word lists into fragments. The functions share no state; a caller can
 * pass the result of either word builder to the splitter. Samples too wide for their field throw,
 * except in plain coding, since they would spill into their neighbours' bits.
 */
#include "TelemetryWriter/EventChannelWords.hpp"

#include <stdexcept>

#include "TelemetryWriter/RiceEncoder.hpp"

namespace TelemetryWriter {

std::vector<uint32_t> channelWords(std::span<const uint32_t> samples, WaveformCoding coding, bool highSpeed,
                                   int riceBlockSize) {
    // Plain words carry any value (damaged data too); the other codings only
    // the channel's sample width.
    const uint32_t limit = highSpeed ? 1024 : 4096;
    if (coding != WaveformCoding::plain)
        for (uint32_t s : samples)
            if (s >= limit) throw std::invalid_argument("channelWords: sample too large for the channel");
    std::vector<uint32_t> words;
    switch (coding) {
    case WaveformCoding::plain:
        words.assign(samples.begin(), samples.end());
        break;
    case WaveformCoding::packed:
        if (highSpeed) {
            // Seven samples give whole = 6: two full words, then one word with the seventh sample
            // in its lowest 10 bits.
            const size_t whole = samples.size() / 3 * 3;
            for (size_t i = 0; i < whole; i += 3)
                words.push_back(samples[i] << 20 | samples[i + 1] << 10 | samples[i + 2]);
            // The last word holds the remaining samples in its lowest fields.
            if (whole < samples.size()) {
                uint32_t w = 0;
                // Two leftover samples a and b give a << 10 | b, so the top field stays zero.
                for (size_t i = whole; i < samples.size(); ++i) w = w << 10 | samples[i];
                words.push_back(w);
            }
        } else {
            // An odd count leaves the low 12 bits of the last word zero; the word itself does not
            // tell this from a real zero sample.
            for (size_t i = 0; i < samples.size(); i += 2)
                words.push_back(samples[i] << 12 | (i + 1 < samples.size() ? samples[i + 1] : 0));
        }
        break;
    case WaveformCoding::rice:
        words = RiceEncoder(4, highSpeed ? 10 : 12, riceBlockSize).words(samples);
        break;
    }
    return words;
}

std::vector<uint32_t> joinedGroupWords(std::span<const uint32_t> samples, bool highSpeed) {
    const int width = highSpeed ? 10 : 12;
    const size_t perGroup = highSpeed ? 16 : 8;
    // Both layouts fill their groups exactly: 16 * 10 = 160 bits are 5 words, 8 * 12 = 96 bits are
    // 3.
    if (samples.size() % perGroup != 0) throw std::invalid_argument("joinedGroupWords: partial group");
    std::vector<uint32_t> words;
    for (size_t start = 0; start < samples.size(); start += perGroup) {
        // One bit string per group, cut into 32-bit words from the top.
        std::vector<uint32_t> group(highSpeed ? 5 : 3, 0);
        size_t bit = 0;
        for (size_t k = 0; k < perGroup; ++k) {
            const uint32_t s = samples[start + k];
            if (s >= (1u << width)) throw std::invalid_argument("joinedGroupWords: sample too large");
            // The bit counter runs on across samples, so a sample may straddle two words: the
            // fourth 10-bit sample takes bits 30 to 39, two in word 0 and eight in word 1.
            for (int b = width - 1; b >= 0; --b, ++bit)
                if ((s >> b) & 1u) group[bit / 32] |= 1u << (31 - bit % 32);
        }
        words.insert(words.end(), group.begin(), group.end());
    }
    return words;
}

std::vector<std::vector<uint32_t>> fragmentsOf(const std::vector<uint32_t>& words, size_t fragmentWords) {
    std::vector<std::vector<uint32_t>> fragments;
    // An empty word list also ends here and yields one empty fragment, not none.
    if (fragmentWords == 0 || words.size() <= fragmentWords) {
        fragments.push_back(words);
        return fragments;
    }
    // Ten words in fragments of four give 4, 4 and 2.
    for (size_t start = 0; start < words.size(); start += fragmentWords)
        fragments.emplace_back(words.begin() + std::ptrdiff_t(start),
                               words.begin() + std::ptrdiff_t(std::min(words.size(), start + fragmentWords)));
    return fragments;
}

} // namespace TelemetryWriter

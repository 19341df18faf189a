/*
 * Turns a channel's fragments into samples in steps: join() puts the bytes in order and refuses
 * holes, bigEndianWords() reads them as words, and plain() or decompress() makes samples of the
 * words. Each step works on the result of the one before. The object itself holds just the event
 * number, channel name, expected count and handler, and no method here changes them. Input that a
 * step refuses ends in a ShardmillError, not in a partial result.
 */
#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

#include <algorithm>
#include <string>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/waveform/Rice.hpp"

namespace Shardmill {

std::vector<uint8_t> WaveformChannelDecoder::join(std::vector<WaveformFragment> fragments) const {
    std::stable_sort(fragments.begin(), fragments.end(),
                     [](const WaveformFragment& a, const WaveformFragment& b) {
                         return a.fragmentOffset < b.fragmentOffset;
                     });
    size_t total = 0;
    for (const auto& fragment : fragments) total += fragment.data.size();
    std::vector<uint8_t> joined;
    joined.reserve(total);
    for (const auto& fragment : fragments) {
        // The next free place, in words because offsets count words while `joined` holds bytes.
        // After a first fragment of 8 bytes it is 2, so the next offset must be 2: 3 would leave a
        // gap and 1 would overlap, and both throw.
        const int64_t position = int64_t(joined.size() / 4);
        if (fragment.fragmentOffset != position)
            throw ShardmillError::fragmentMergingError("Event #" + std::to_string(eventNumber) + " " +
                                                       std::string(channelName) + " fragment position " +
                                                       std::to_string(position) + " should be " +
                                                       std::to_string(fragment.fragmentOffset));
        joined.insert(joined.end(), fragment.data.begin(), fragment.data.end());
    }
    return joined;
}

std::vector<uint32_t> WaveformChannelDecoder::bigEndianWords(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                   uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]);
    return words;
}

ChannelSamples WaveformChannelDecoder::plain(std::span<const uint32_t> words) const {
    report(" Extracted waveform " + std::string(channelName) + " with " + std::to_string(words.size()) +
           " samples (expected " + std::to_string(expectedSamples) + ")");
    ChannelSamples result;
    result.samples.reserve(words.size());
    for (uint32_t w : words) {
        // int32_t ends at 2^31 - 1, so 0x80000000 would turn into a negative sample; one such word
        // fails the whole channel.
        if (w > uint32_t(INT32_MAX)) throw ShardmillError::invalidEventContent();
        result.samples.push_back(int32_t(w));
    }
    result.compressionFactor = 1.0;
    return result;
}

ChannelSamples WaveformChannelDecoder::decompress(std::span<const uint32_t> words, int64_t valueSize,
                                                  int64_t blockSize) const {
    Rice rice(words, 4, valueSize, blockSize);
    std::vector<uint32_t> decoded;
    // Every block is decoded, so the count and the compression factor cover
    // the whole channel; but damaged data can expand far beyond its size (12
    // bits of zeros read as a constant block), so no more samples are held
    // than the expected count and one block.
    const size_t enough = size_t(std::max<int64_t>(expectedSamples, 0)) + size_t(std::max<int64_t>(blockSize, 1));
    // The word count limits the reservation as well: 10 words reserve at most 320 samples, however
    // large the expected count is.
    decoded.reserve(std::min(enough, words.size() * 32));
    size_t total = 0;
    try {
        while (!rice.endOfBits()) {
            const size_t before = decoded.size();
            rice.decode(decoded);
            // Counted before the cut below, so dropped samples still enter the total. With 16
            // expected and blocks of 8, `enough` is 24: a fourth block brings 32, the cut leaves
            // 24, and the total stays 32.
            total += decoded.size() - before;
            if (decoded.size() > enough) decoded.resize(enough);
        }
    } catch (const Rice::RiceError& error) {
        if (error.errorCase() == Rice::RiceError::Case::invalidPredictor)
            throw ShardmillError::riceDecodingError("Unsupported predictor " + error.payload());
        throw ShardmillError::riceDecodingError(error.payload());
    }
    // Set before description() is called, as that text opens with this number.
    rice.diagnostic().numberOfsamples = int64_t(total);
    report(" Extracted compressed waveform " + std::string(channelName) + " with " + std::to_string(total) +
           " samples (expected " + std::to_string(expectedSamples) + ")");
    if (reportHandler) reportHandler(rice.description());

    ChannelSamples result;
    // Drops the extra block: of 24 held samples 16 are kept. A channel that ended early stays
    // short, without padding, and an expected count of zero or less keeps none.
    const size_t kept = std::min(decoded.size(), size_t(std::max<int64_t>(expectedSamples, 0)));
    result.samples.assign(decoded.begin(), decoded.begin() + std::ptrdiff_t(kept));
    result.compressionFactor = rice.diagnostic().meanCompressionFactor();
    return result;
}

} // namespace Shardmill

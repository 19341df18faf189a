#pragma once
// How well the blocks of one Rice-coded waveform were compressed: one factor
// and one method (predictor selector) per recorded block. The event assembly
// takes the mean factor as the channel's compression factor and reports the
// description text to the user.

#include <cstdint>
#include <string>
#include <vector>

namespace Shardmill {

struct RiceDiagnostics {
    // Uncompressed size of a block in bits (block size × value size).
    int64_t blockBitSize = 0;
    std::vector<double> blockCompressionFactor;
    std::vector<int64_t> blockMethod;
    // Compressed size in bytes (4 × the word count).
    int64_t dataSize = 0;
    // Number of decoded samples; set by the caller once decoding is done.
    int64_t numberOfsamples = 0;

    // The arithmetic mean of the block factors; not a number without blocks.
    double meanCompressionFactor() const;
    // The multi-line report: sample and byte counts, one line per block, the mean.
    std::string description() const;
};

} // namespace Shardmill

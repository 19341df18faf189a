// Feeds arbitrary words to the Rice decoder of compressed waveforms. The
// first bytes choose the parameter width, the sample size and the block
// size; the rest are the compressed words. A damaged stream may fail with a
// RiceError, never otherwise, and never yields more than a block per
// consumed byte pair. Block by block, the decoder gives what the plain
// bit-by-bit reference decoder gives: the same samples, the same error, the
// same reader position and the same diagnostics.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Reference/RiceReferenceDecoder.hpp"
#include "Shardmill/waveform/Rice.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int64_t kBits = 1 + data[0] % 5;
    const int64_t valueSize = 1 + data[1] % 30;
    const int64_t blockSize = data[2] % 2 ? 64 : int64_t(data[2] % 600);
    std::vector<uint32_t> words((size - 3) / 4);
    if (!words.empty()) std::memcpy(words.data(), data + 3, words.size() * 4);
    Shardmill::Rice rice(words, kBits, valueSize, blockSize);
    TestReference::RiceReferenceDecoder reference(words, kBits, valueSize, blockSize);
    std::vector<uint32_t> samples, expected;
    while (!rice.endOfBits()) {
        std::optional<std::string> error;
        try {
            rice.decode(samples);
        } catch (const Shardmill::Rice::RiceError& e) {
            error = e.payload();
        }
        const auto expectedError = reference.decode(expected);
        if (error != expectedError || samples != expected || rice.endOfBits() != reference.endOfBits() ||
            rice.bits().bytePointer() != reference.bytePointer() || rice.bits().bitPointer() != reference.bitPointer())
            __builtin_trap();
        if (error) break;
    }
    if (rice.diagnostic().blockMethod != reference.blockMethod() ||
        rice.diagnostic().blockCompressionFactor != reference.blockCompressionFactor())
        __builtin_trap();
    // Every block reads at least its two-bit selector.
    if (samples.size() > (words.size() * 16 + 1) * size_t(std::max<int64_t>(blockSize, 2))) __builtin_trap();
    const int64_t limit = int64_t(1) << valueSize;
    for (uint32_t sample : samples)
        if (int64_t(sample) > limit) __builtin_trap();
    (void)rice.diagnostic().description();
    return 0;
}

#pragma once
// Writes waveform samples in the dust analysers' block-adaptive Rice coding,
// so that tests and benchmarks can feed the decoder streams made from known
// samples. Each block starts with a 2-bit selector (0 constant, 1 raw,
// 2 first-order, 3 second-order prediction); predicted blocks carry a Rice
// parameter k of `kBits` bits, and each residual is a run of zeros (the
// quotient, 0, -1, +1, -2, +2, ... as 0, 1, 2, 3, 4, ...), a 1 bit and k + 1
// remainder bits; a run of exactly 47 zeros announces a residual written in
// full in valueSize + 2 bits. The last word is filled with zero bits.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TelemetryWriter {

class RiceEncoder {
public:
    enum class Method : uint32_t { constant = 0, raw = 1, firstOrder = 2, secondOrder = 3 };

    struct Result {
        std::vector<uint32_t> words;  // as the machine holds them, first bit = most significant
        std::vector<Method> methods;  // the method of each block
        std::vector<int> parameters;  // the Rice parameter k of each block (0 for methods 0 and 1)
        uint64_t bitCount = 0;        // coded bits before the fill
    };

    RiceEncoder(int kBits, int valueSize, int blockSize);

    // Codes the samples (each below 2^valueSize) block by block with the
    // cheapest method, or with `forced` for every block (a forced constant
    // method needs constant blocks). Throws std::invalid_argument otherwise.
    Result encode(std::span<const uint32_t> samples, std::optional<Method> forced = {}) const;

    // Only the words.
    std::vector<uint32_t> words(std::span<const uint32_t> samples, std::optional<Method> forced = {}) const {
        return encode(samples, forced).words;
    }

private:
    int kBits_;
    int valueSize_;
    int blockSize_;
};

} // namespace TelemetryWriter

#pragma once
// The decoder of Rice-compressed waveforms, as the dust analysers send them.
// The coding is block-adaptive: each block starts with a 2-bit predictor
// selector (0 constant, 1 raw samples, 2 first-order, 3 second-order
// prediction); the prediction residuals are Golomb-Rice coded with a
// parameter carried in the block. The event assembly makes one `Rice` per
// waveform channel and calls `decode` block after block until
// `endOfBits()` is set; the diagnostics record how well each block was
// compressed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Shardmill/waveform/RiceBitStream.hpp"
#include "Shardmill/waveform/RiceDiagnostics.hpp"
#include "Support/core/errors/Error.hpp"

namespace Shardmill {

class Rice {
public:
    // The failure of one block.
    class RiceError : public Support::Error {
    public:
        enum class Case { overflowError, invalidPredictor };

        // "Rice uncompress overflow error: " followed by the position text.
        static RiceError overflowError(std::string position);
        // "Invalid selector: " followed by the selector's decimal text.
        static RiceError invalidPredictor(std::string selector);

        Case errorCase() const { return case_; }
        const std::string& payload() const { return payload_; }

    private:
        RiceError(Case errorCase, std::string payload);
        Case case_;
        std::string payload_;
    };

    // kBits: width of a block's Rice parameter (1 to 5); valueSize: bits per
    // sample (1 to 30); blockSize: samples per block (0 or more). Parameters
    // outside these ranges are a programming error (std::invalid_argument).
    Rice(std::span<const uint32_t> data, int64_t kBits, int64_t valueSize, int64_t blockSize);

    // Decodes the next block and returns its samples.
    std::vector<uint32_t> decode();
    // Decodes the next block and appends its samples to `samples`; a failed
    // block appends nothing. Throws RiceError.
    void decode(std::vector<uint32_t>& samples);

    // Decodes every block up to the end of the bits into `samples` (appended)
    // and sets the diagnostics' sample count to the number appended.
    void decodeAll(std::vector<uint32_t>& samples);

    bool endOfBits() const { return bits_.endOfBits(); }
    const RiceBitStream& bits() const { return bits_; }
    const RiceDiagnostics& diagnostic() const { return diagnostic_; }
    RiceDiagnostics& diagnostic() { return diagnostic_; }
    int64_t kBits() const { return kBits_; }
    int64_t valueSize() const { return valueSize_; }
    int64_t blockSize() const { return blockSize_; }

    // The diagnostics text.
    std::string description() const { return diagnostic_.description(); }

private:
    // The most samples one block gives.
    size_t blockCapacity() const;
    // Decodes the next block into `samples` from index `at` on and yields the
    // number of samples it gave. Once the block's head is read, `samples` is
    // made `at + room` long unless it holds `blockCapacity()` from `at`
    // already; the samples beyond those given are left for the caller to cut
    // off. Throws RiceError.
    size_t decodeBlock(std::vector<uint32_t>& samples, size_t at, size_t room);
    // One residual with parameter k; sets `overflow` when it leaves 32 bits.
    int64_t residual(int64_t k, bool& overflow);
    bool predictRuns(int order, int k, int64_t limit, uint32_t*& out, uint32_t* end, int64_t& p, int64_t& pp);
    template <int order>
    bool predictRun(int k, int64_t limit, uint32_t*& out, uint32_t* end, int64_t& p, int64_t& pp);
    void record(int64_t blockStart, uint32_t selector);
    [[noreturn]] void overflow();

    int64_t kBits_;
    int64_t valueSize_;
    int64_t blockSize_;
    RiceBitStream bits_;
    RiceDiagnostics diagnostic_;
};

} // namespace Shardmill

#include "Shardmill/waveform/Rice.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Shardmill {

namespace {
// A zero run of exactly this length announces a residual written out in full.
constexpr uint64_t escapeRun = 47;
} // namespace

Rice::RiceError::RiceError(Case errorCase, std::string payload)
    : Support::Error(errorCase == Case::overflowError ? "overflowError" : "invalidPredictor",
                     (errorCase == Case::overflowError ? "Rice uncompress overflow error: "
                                                       : "Invalid selector: ") +
                         payload),
      case_(errorCase), payload_(std::move(payload)) {}

Rice::RiceError Rice::RiceError::overflowError(std::string position) {
    return RiceError(Case::overflowError, std::move(position));
}

Rice::RiceError Rice::RiceError::invalidPredictor(std::string selector) {
    return RiceError(Case::invalidPredictor, std::move(selector));
}

Rice::Rice(std::span<const uint32_t> data, int64_t kBits, int64_t valueSize, int64_t blockSize)
    : kBits_(kBits), valueSize_(valueSize), blockSize_(blockSize), bits_(data) {
    if (kBits < 1 || kBits > 5 || valueSize < 1 || valueSize > 30 || blockSize < 0)
        throw std::invalid_argument("Rice: parameters out of range");
    diagnostic_.blockBitSize = blockSize * valueSize;
    diagnostic_.dataSize = int64_t(data.size()) * 4;
}

std::vector<uint32_t> Rice::decode() {
    std::vector<uint32_t> samples;
    decode(samples);
    return samples;
}

void Rice::decodeAll(std::vector<uint32_t>& samples) {
    const size_t first = samples.size();
    while (!endOfBits()) decode(samples);
    diagnostic_.numberOfsamples = int64_t(samples.size() - first);
}

void Rice::record(int64_t blockStart, uint32_t selector) {
    const int64_t moved = bits_.bytePointer() - blockStart;
    if (moved > 0) {
        diagnostic_.blockCompressionFactor.push_back(double(diagnostic_.blockBitSize) /
                                                     (8.0 * double(moved)));
        diagnostic_.blockMethod.push_back(int64_t(selector));
    }
}

void Rice::overflow() {
    char value[16];
    std::snprintf(value, sizeof value, "%04x", bits_.word(bits_.bytePointer()));
    throw RiceError::overflowError("@ byte # " + std::to_string(bits_.bytePointer()) + ": " + value);
}

namespace {

// The residual of a Rice code: its quotient (the zero run) and remainder with parameter k.
int64_t residualOf(uint64_t q, int64_t r, int64_t k, bool& overflowed) {
    int64_t value = r;
    if (k + 1 < 32) {
        // Quotients 0, 1, 2, 3, 4, ... stand for 0, -1, +1, -2, +2, ...
        if (q > (uint64_t(1) << 32)) {
            overflowed = true;
            return 0;
        }
        // Without a branch: the sign follows the lowest bit, which varies at random.
        const int64_t m = int64_t(q >> 1) ^ -int64_t(q & 1);
        value += m * (int64_t(1) << (k + 1));
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        overflowed = true;
    return value;
}

} // namespace

int64_t Rice::residual(int64_t k, bool& overflowed) {
    uint64_t q;
    uint32_t remainder;
    if (bits_.readRiceCode(int(k) + 1, escapeRun, q, remainder)) return residualOf(q, remainder, k, overflowed);
    q = bits_.readZeroRun();
    if (bits_.endOfBits()) return 0;
    if (q == escapeRun) {
        const int64_t u = bits_.readBits(int(valueSize_) + 2);
        return u <= (int64_t(1) << (valueSize_ + 1)) ? u : u - (int64_t(1) << (valueSize_ + 2));
    }
    return residualOf(q, bits_.readBits(int(k) + 1), k, overflowed);
}

void Rice::decode(std::vector<uint32_t>& samples) {
    const size_t first = samples.size();
    const int64_t blockStart = bits_.bytePointer();
    const int size = int(valueSize_);
    const uint32_t selector = bits_.readBits(2);
    // Data that ends exactly where the previous block ended holds no further
    // block, and neither do fill bits too short for a block's head.
    if (bits_.endOfBits()) return;

    if (selector == 0) {
        const uint32_t value = bits_.readBits(size);
        if (bits_.endOfBits()) return;
        record(blockStart, selector);
        samples.insert(samples.end(), size_t(blockSize_), value);
        return;
    }

    int64_t k = 0;
    int64_t pp = 0;
    if (selector >= 2) k = bits_.readBits(int(kBits_));
    if (selector == 3) {
        pp = bits_.readBits(size);
        samples.push_back(uint32_t(pp));
    }
    int64_t p = bits_.readBits(size);
    samples.push_back(uint32_t(p));
    if (bits_.endOfBits()) {
        samples.resize(first);
        return;
    }

    const int64_t limit = int64_t(1) << valueSize_;
    // The block's remaining samples are written in place; the unused tail is
    // cut off at the end.
    const size_t head = samples.size();
    samples.resize(head + size_t(std::max<int64_t>(0, blockSize_ - int64_t(head - first))));
    uint32_t* out = samples.data() + head;
    uint32_t* const end = samples.data() + samples.size();
    auto fail = [&] {
        record(blockStart, selector);
        samples.resize(first);
        overflow();
    };
    while (out < end) {
        if (selector >= 2) {
            // Whole codes in a row; whatever they cannot read (an escape, a
            // code across the end of the data) goes through the reads below.
            bool failed = false;
            int64_t previous = p, beforePrevious = pp;
            bits_.readRiceCodes(int(k) + 1, escapeRun, end - out, [&, k, selector, limit](uint64_t q, uint32_t r) {
                bool overflowed = false;
                const int64_t x = residualOf(q, r, k, overflowed) +
                                  (selector == 2 ? previous : 2 * previous - beforePrevious);
                if (overflowed || x < 0 || x > limit) return !(failed = true);
                *out++ = uint32_t(x);
                beforePrevious = previous;
                previous = x;
                return true;
            });
            p = previous, pp = beforePrevious;
            if (failed) fail();
            if (out == end) break;
        }
        int64_t x;
        bool overflowed = false;
        if (selector == 1)
            x = bits_.readBits(size);
        else if (selector == 2)
            x = residual(k, overflowed) + p;
        else
            x = residual(k, overflowed) + 2 * p - pp;
        if (bits_.endOfBits()) break;
        if (overflowed || x < 0 || x > limit) fail();
        *out++ = uint32_t(x);
        pp = p;
        p = x;
    }
    samples.resize(size_t(out - samples.data()));
    record(blockStart, selector);
}

} // namespace Shardmill

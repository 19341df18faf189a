/*
 * Compresses samples block by block into one continuous bit string. For each block it works out
 * the exact bit cost of four methods, takes the cheapest or the forced one, and writes a 2-bit
 * selector, the method's parameters and the samples or residuals. The same function prices
 * residuals and later codes them, so the costs compared are the bits written. Blocks are not
 * aligned to words, and neither their number nor the length of a short last block is written.
 */
#include "TelemetryWriter/RiceEncoder.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace TelemetryWriter {

namespace {

// A run of this many zeros announces a value written in full, so no ordinary code may use it as
// its quotient.
constexpr uint64_t escapeRun = 47;
// A quarter of the range, so adding header bits or another such length to it cannot overflow.
constexpr uint64_t infeasible = std::numeric_limits<uint64_t>::max() / 4;

class BitWriter {
public:
    void put(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bit(uint32_t(value >> i) & 1u);
    }
    void zeros(uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) bit(0);
    }
    void bit(uint32_t b) {
        // A word is added only when a bit needs it: no bits give no words, and 32 bits give
        // exactly one. Unused low bits of the last word stay zero.
        if (used_ == 0) words_.push_back(0);
        words_.back() |= b << (31 - used_);
        used_ = (used_ + 1) % 32;
        ++bits_;
    }
    std::vector<uint32_t> take() { return std::move(words_); }
    uint64_t bitCount() const { return bits_; }

private:
    std::vector<uint32_t> words_;
    int used_ = 0;
    uint64_t bits_ = 0;
};

struct ResidualCode {
    bool escape = false;
    uint64_t quotient = 0;  // zero run length for an ordinary code
    uint64_t remainder = 0;
    uint64_t escaped = 0;   // the full value for an escape
    uint64_t length = infeasible;
};

// Splits a residual into a quotient, sent as a zero run, and a remainder of k + 1 bits. With k = 0
// the unit is 2, and -3 gives m = -2, r = 1 and q = 3. A length left at infeasible means this k
// cannot code the residual.
ResidualCode codeResidual(int64_t residual, int k, int valueSize) {
    ResidualCode code;
    const int64_t unit = int64_t(1) << (k + 1);
    int64_t m = residual / unit;
    // C++ division rounds towards zero; without this step a negative residual would give a
    // negative remainder.
    if (residual % unit != 0 && residual < 0) --m;  // floor division
    const int64_t r = residual - m * unit;
    // Interleaves the signs so that small quotients get short runs: 0, -1, 1, -2, 2 become 0, 1,
    // 2, 3, 4.
    const uint64_t q = m >= 0 ? uint64_t(2 * m) : uint64_t(-2 * m - 1);

    const int64_t half = int64_t(1) << (valueSize + 1);
    // The range is open at the bottom because -half and +half would have the same bit pattern.
    const bool escapable = residual <= half && residual > -half;
    const uint64_t escapeLength = escapeRun + 1 + uint64_t(valueSize) + 2;
    const uint64_t ordinaryLength = q + 1 + uint64_t(k) + 1;

    if (q != escapeRun) {
        code.quotient = q;
        code.remainder = uint64_t(r);
        code.length = ordinaryLength;
    }
    // Escapes only when that is strictly shorter, or when the run of 47 is barred. With valueSize
    // 10 and k = 0 an escape takes 60 bits: q = 58 also takes 60 and stays ordinary, q = 59
    // escapes.
    if (escapable && escapeLength < code.length && q >= escapeRun) {
        code.escape = true;
        // Negative values wrap into valueSize + 2 bits: with valueSize 10, -1 is written as 4095.
        code.escaped = uint64_t(residual >= 0 ? residual : residual + 2 * half);
        code.length = escapeLength;
    }
    return code;
}

} // namespace

RiceEncoder::RiceEncoder(int kBits, int valueSize, int blockSize)
    : kBits_(kBits), valueSize_(valueSize), blockSize_(blockSize) {
    if (kBits < 1 || kBits > 5 || valueSize < 1 || valueSize > 30 || blockSize < 1)
        throw std::invalid_argument("RiceEncoder: parameters out of range");
}

RiceEncoder::Result RiceEncoder::encode(std::span<const uint32_t> samples, std::optional<Method> forced) const {
    const uint32_t limit = uint32_t(1) << valueSize_;
    for (uint32_t s : samples)
        if (s >= limit) throw std::invalid_argument("RiceEncoder: sample does not fit the value size");

    Result result;
    BitWriter out;
    // Four parameter bits allow k up to 15; the cap takes effect only for five bits, where 31
    // would fit.
    const int largestK = std::min((1 << kBits_) - 1, 30);

    for (size_t start = 0; start < samples.size(); start += size_t(blockSize_)) {
        const auto block = samples.subspan(start, std::min(size_t(blockSize_), samples.size() - start));
        const size_t n = block.size();

        // Residuals of both predictors.
        std::vector<int64_t> first, second;
        // Widened before subtracting, since unsigned differences would wrap below zero.
        for (size_t i = 1; i < n; ++i) first.push_back(int64_t(block[i]) - int64_t(block[i - 1]));
        for (size_t i = 2; i < n; ++i)
            second.push_back(int64_t(block[i]) - 2 * int64_t(block[i - 1]) + int64_t(block[i - 2]));

        // Tries every k and keeps the cheapest, the smallest on a tie. No residuals cost 0 with k
        // = 0; -1 means that no k can code them all.
        auto bestParameter = [&](const std::vector<int64_t>& residuals, uint64_t& cost) {
            int best = -1;
            cost = infeasible;
            for (int k = 0; k <= largestK; ++k) {
                uint64_t total = 0;
                for (int64_t r : residuals) {
                    total += codeResidual(r, k, valueSize_).length;
                    if (total >= infeasible) break;
                }
                if (total < cost) {
                    cost = total;
                    best = k;
                }
            }
            return best;
        };

        const bool constant = std::all_of(block.begin(), block.end(), [&](uint32_t s) { return s == block[0]; });
        uint64_t firstCost = 0, secondCost = 0;
        const int firstK = bestParameter(first, firstCost);
        // The second-order method writes two samples in full, so a block of one cannot use it.
        const int secondK = n >= 2 ? bestParameter(second, secondCost) : -1;

        const uint64_t head = 2 + uint64_t(valueSize_);
        // Indexed by method, and the same number is written as the selector, so this order must
        // match the enum. With valueSize 10 and 64 samples, constant costs 12 bits and raw 642.
        const uint64_t costs[4] = {
            constant ? head : infeasible,
            head + uint64_t(valueSize_) * (n - 1),
            firstK >= 0 ? head + uint64_t(kBits_) + firstCost : infeasible,
            secondK >= 0 ? head + uint64_t(kBits_) + uint64_t(valueSize_) + secondCost : infeasible,
        };
        Method method;
        if (forced) {
            method = *forced;
            if (costs[uint32_t(method)] >= infeasible)
                throw std::invalid_argument("RiceEncoder: the forced method cannot code this block");
        } else {
            // Raw can code any block, so it is the starting choice and wins ties: a single sample
            // costs the same as constant and is written raw.
            method = Method::raw;
            for (uint32_t m = 0; m < 4; ++m)
                if (costs[m] < costs[uint32_t(method)]) method = Method(m);
        }

        out.put(uint32_t(method), 2);
        int k = 0;
        const std::vector<int64_t>* residuals = nullptr;
        switch (method) {
        case Method::constant:
            out.put(block[0], valueSize_);
            break;
        case Method::raw:
            for (uint32_t s : block) out.put(s, valueSize_);
            break;
        case Method::firstOrder:
            k = firstK;
            out.put(uint64_t(k), kBits_);
            out.put(block[0], valueSize_);
            residuals = &first;
            break;
        case Method::secondOrder:
            k = secondK;
            out.put(uint64_t(k), kBits_);
            out.put(block[0], valueSize_);
            out.put(block[1], valueSize_);
            residuals = &second;
            break;
        }
        if (residuals) {
            for (int64_t r : *residuals) {
                const ResidualCode code = codeResidual(r, k, valueSize_);
                if (code.escape) {
                    out.zeros(escapeRun);
                    out.bit(1);
                    out.put(code.escaped, valueSize_ + 2);
                } else {
                    out.zeros(code.quotient);
                    out.bit(1);
                    out.put(code.remainder, k + 1);
                }
            }
        }
        result.methods.push_back(method);
        // Stays 0 for constant and raw blocks, so both result lists have one entry per block.
        result.parameters.push_back(k);
    }
    // Counts the bits written, without the padding of the last word.
    result.bitCount = out.bitCount();
    result.words = out.take();
    return result;
}

} // namespace TelemetryWriter

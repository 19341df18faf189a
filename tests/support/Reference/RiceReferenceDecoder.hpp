#pragma once
// A plain Rice decoder of compressed waveforms that reads one bit at a time,
// written straight from the coding's rules, against which the tests and the
// fuzz target check the fast decoder: the same samples, the same blocks in
// the diagnostics, the same errors and the same reader position after every
// block, whatever the bytes.
//
//   TestReference::RiceReferenceDecoder reference(words, 4, 10, 64);
//   std::vector<uint32_t> samples;
//   const auto error = reference.decode(samples);  // the error's payload, if any

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TestReference {

class RiceReferenceDecoder {
public:
    RiceReferenceDecoder(std::span<const uint32_t> words, int64_t kBits, int64_t valueSize, int64_t blockSize)
        : kBits_(kBits), valueSize_(valueSize), blockSize_(blockSize) {
        for (uint32_t w : words)
            for (int s = 24; s >= 0; s -= 8) bytes_.push_back(uint8_t(w >> s));
        end_ = bytes_.empty();
    }

    // Decodes the next block into `samples` (appended; nothing for a failed
    // block) and yields the failure's payload ("@ byte # 2: 00c1ffff"), if any.
    std::optional<std::string> decode(std::vector<uint32_t>& samples) {
        const size_t first = samples.size();
        const int64_t blockStart = bytePointer_;
        const int size = int(valueSize_);
        const uint32_t selector = read(2);
        if (end_) return std::nullopt;
        if (selector == 0) {
            const uint32_t value = read(size);
            if (end_) return std::nullopt;
            record(blockStart, selector);
            for (int64_t i = 0; i < blockSize_; ++i) samples.push_back(value);
            return std::nullopt;
        }
        int64_t k = 0, pp = 0;
        if (selector >= 2) k = read(int(kBits_));
        if (selector == 3) {
            pp = read(size);
            samples.push_back(uint32_t(pp));
        }
        int64_t p = read(size);
        samples.push_back(uint32_t(p));
        if (end_) {
            samples.resize(first);
            return std::nullopt;
        }
        const int64_t limit = int64_t(1) << valueSize_;
        const size_t total = first + size_t(std::max<int64_t>(blockSize_, int64_t(samples.size() - first)));
        while (samples.size() < total) {
            int64_t x = 0;
            bool overflowed = false;
            if (selector == 1) {
                x = read(size);
            } else {
                const int64_t r = residual(int(k), overflowed);
                x = r + (selector == 2 ? p : 2 * p - pp);
            }
            if (end_) break;
            if (overflowed || x < 0 || x > limit) {
                record(blockStart, selector);
                samples.resize(first);
                char word[16];
                std::snprintf(word, sizeof word, "%04x", wordAt(bytePointer_));
                return "@ byte # " + std::to_string(bytePointer_) + ": " + word;
            }
            samples.push_back(uint32_t(x));
            pp = p;
            p = x;
        }
        record(blockStart, selector);
        return std::nullopt;
    }

    // Every block up to the end of the bits, or up to the first failure.
    std::optional<std::string> decodeAll(std::vector<uint32_t>& samples) {
        while (!end_)
            if (auto error = decode(samples)) return error;
        return std::nullopt;
    }

    bool endOfBits() const { return end_; }
    int64_t bytePointer() const { return bytePointer_; }
    int64_t bitPointer() const { return bitPointer_; }
    const std::vector<double>& blockCompressionFactor() const { return factors_; }
    const std::vector<int64_t>& blockMethod() const { return methods_; }

private:
    // n bits, the first the most significant; 0 (and the reader at the start
    // of the last byte) when a byte beyond the last one is needed.
    uint32_t read(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            if (bytes_.empty()) {
                end_ = true;
                return 0;
            }
            if (bitPointer_ < 0) {
                if (bytePointer_ >= int64_t(bytes_.size()) - 1) {
                    bitPointer_ = 7;
                    end_ = true;
                    return 0;
                }
                ++bytePointer_;
                bitPointer_ = 7;
            }
            value = value << 1 | ((bytes_[size_t(bytePointer_)] >> bitPointer_) & 1u);
            --bitPointer_;
        }
        return value;
    }

    // A residual: a run of zeros ended by a 1 bit (47 zeros announce the
    // value written out in valueSize + 2 bits), then k + 1 remainder bits.
    int64_t residual(int k, bool& overflowed) {
        uint64_t q = 0;
        if (end_) {
            read(1);
            return 0;
        }
        while (read(1) == 0) {
            if (end_) return 0;
            ++q;
        }
        if (end_) return 0;
        if (q == 47) {
            const int64_t u = read(int(valueSize_) + 2);
            const int64_t half = int64_t(1) << (valueSize_ + 1);
            return u <= half ? u : u - 2 * half;
        }
        int64_t value = read(k + 1);
        if (k + 1 < 32) {
            // Quotients 0, 1, 2, 3, 4, ... stand for 0, -1, +1, -2, +2, ...
            const int64_t m = q % 2 == 0 ? int64_t(q / 2) : -int64_t(q / 2) - 1;
            value += m * (int64_t(1) << (k + 1));
        }
        if (value < INT32_MIN || value > INT32_MAX) overflowed = true;
        return value;
    }

    void record(int64_t blockStart, uint32_t selector) {
        const int64_t moved = bytePointer_ - blockStart;
        if (moved <= 0) return;
        factors_.push_back(double(blockSize_ * valueSize_) / (8.0 * double(moved)));
        methods_.push_back(int64_t(selector));
    }

    uint32_t wordAt(int64_t index) const {
        if (index < 0 || index >= int64_t(bytes_.size())) return 0;
        const size_t at = size_t(index) / 4 * 4;
        return uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8 |
               uint32_t(bytes_[at + 3]);
    }

    int64_t kBits_, valueSize_, blockSize_;
    std::vector<uint8_t> bytes_;
    int64_t bytePointer_ = 0, bitPointer_ = 7;
    bool end_ = false;
    std::vector<double> factors_;
    std::vector<int64_t> methods_;
};

} // namespace TestReference

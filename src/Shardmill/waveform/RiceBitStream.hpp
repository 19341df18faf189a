#pragma once
// The bit reader under the Rice decoder of compressed waveforms. It holds the
// compressed 32-bit words as bytes, most significant byte of each word first,
// and delivers the bits in order, each word from its most significant bit.
//
// Its position is told as a byte index (`bytePointer`) and a bit index in
// that byte (`bitPointer`, 7 the most significant bit). Bytes are loaded
// lazily: after the last bit of a byte has been read, `bitPointer` is -1 and
// `bytePointer` still names that byte. A read that needs a byte beyond the
// last one sets `endOfBits` (for good), yields 0 and leaves the reader at the
// start of the last byte, so that a later read delivers that byte again. The
// Rice diagnostics measure how far `bytePointer` moved, so this position is
// part of the reader's contract.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Shardmill {

class RiceBitStream {
public:
    // The words as the machine holds them; an empty sequence gives a stream
    // that is at its end from the start.
    explicit RiceBitStream(std::span<const uint32_t> words);

    // Reads n bits (1 to 32), the first bit read being the most significant of
    // the result. Yields 0, dropping what was gathered, when the data runs out.
    uint32_t readBits(int n) {
        if (position_ + uint64_t(n) <= totalBits_) {
            const uint32_t value = uint32_t(window() >> (64 - n));
            position_ += uint64_t(n);
            return value;
        }
        return meetEnd();
    }

    // Reads bits up to and including the next 1 bit and yields the number of
    // zeros before it. When the data runs out first, `endOfBits` is set and
    // the count means nothing. Past the end, a run stops after its first bit.
    uint64_t readZeroRun() {
        if (endOfBits_) {
            readBits(1);
            return 0;
        }
        uint64_t zeros = 0;
        while (position_ < totalBits_) {
            const uint64_t remaining = totalBits_ - position_;
            const uint64_t inWindow = 64 - position_ % 8;
            const int available = int(remaining < inWindow ? remaining : inWindow);
            const uint64_t w = window();
            const int leading = w == 0 ? 64 : std::countl_zero(w);
            if (leading < available) {
                position_ += uint64_t(leading) + 1;
                return zeros + uint64_t(leading);
            }
            zeros += uint64_t(available);
            position_ += uint64_t(available);
        }
        meetEnd();
        return zeros;
    }

    // A whole Rice code in one go: a run of zeros, the 1 bit and `bits` more
    // bits (1 to 32), when all of it lies in the next 64 bits of the data and
    // the run is not `excludedRun` long. Yields false, reading nothing,
    // otherwise; the caller then reads the code piece by piece.
    bool readRiceCode(int bits, uint64_t excludedRun, uint64_t& run, uint32_t& remainder) {
        if (endOfBits_ || position_ >= totalBits_) return false;
        const uint64_t remaining = totalBits_ - position_;
        const uint64_t inWindow = 64 - position_ % 8;
        const uint64_t available = remaining < inWindow ? remaining : inWindow;
        const uint64_t w = window();
        if (w == 0) return false;
        const uint64_t leading = uint64_t(std::countl_zero(w));
        if (leading == excludedRun || leading + 1 + uint64_t(bits) > available) return false;
        run = leading;
        remainder = uint32_t((w << (leading + 1)) >> (64 - bits));
        position_ += leading + 1 + uint64_t(bits);
        return true;
    }

    // Many Rice codes in a row, as `readRiceCode` reads them one by one: reads
    // up to `count` codes for as long as each lies wholly in the data and its
    // run is not `excludedRun` long, and hands each to `take(run, remainder)`,
    // which returns false to stop after that code. Yields the number of codes
    // read. Decodes from a 64-bit window held in a register, reloaded only
    // when the next code does not fit in what is left of it.
    template <typename Take>
    int64_t readRiceCodes(int bits, uint64_t excludedRun, int64_t count, Take&& take) {
        if (endOfBits_) return 0;
        int64_t read = 0;
        uint64_t position = position_;
        const uint64_t tail = 1 + uint64_t(bits);
        while (read < count && position < totalBits_) {
            uint64_t w = windowAt(position);
            const uint64_t remaining = totalBits_ - position;
            const uint64_t inWindow = 64 - position % 8;
            const uint64_t available = remaining < inWindow ? remaining : inWindow;
            uint64_t used = 0;
            const int64_t before = read;
            while (read < count) {
                // An empty window counts 64 zeros, which never fit.
                const uint64_t leading = uint64_t(std::countl_zero(w));
                const uint64_t length = leading + tail;
                if (leading == excludedRun || used + length > available) break;
                const uint64_t shifted = w << leading;
                const uint32_t remainder = uint32_t((shifted << 1) >> (64 - bits));
                w = shifted << tail;
                used += length;
                ++read;
                if (!take(leading, remainder)) {
                    position_ = position + used;
                    return read;
                }
            }
            position += used;
            if (read == before) break;  // the next code needs the piecewise reads
        }
        position_ = position;
        return read;
    }

    // Rice codes in groups, each group read from one 64-bit buffer with no
    // check between its codes. `decode(next)` reads a group's codes by calling
    // `next(run, code)` once for each, which gives the code's zero run and its
    // 1 bit followed by its `bits` remainder bits as one number (2^bits +
    // remainder), and yields the number of bits they take (the runs' sum plus
    // bits + 1 for each code), or more than 64 to refuse the group. When the
    // codes lie in the buffer (56 bits or more, all of them data), `commit()`
    // is called and the group is read; otherwise reading stops before the
    // group, reading nothing of it. A group of at most 56 / (bits + 1) codes
    // fits unless its runs are long. A run is at most 64 (64 for the empty
    // rest of the buffer, which never fits). Reads up to `groups` groups and
    // yields the number read. `bits` is 1 to 32.
    template <typename Decode, typename Commit>
    [[gnu::always_inline]] int64_t readRiceGroups(int bits, int64_t groups, Decode&& decode, Commit&& commit) {
        if (endOfBits_ || groups <= 0 || totalBits_ < 128) return 0;
        const uint8_t* const base = data_.data();
        // The bits from the position on: `count` of them at the top of
        // `buffer`, followed by zeros or by the bits that come next; `ahead`
        // holds the bit `count` bits on. A refill loads from `ahead`, which was
        // known before the last group was read, so that the load does not wait
        // on that group's codes; only the shift that places the loaded bits
        // does. Refills from up to `lastAhead` stay inside the data, and so do
        // the 56 bits or more of the buffer they leave.
        const uint8_t* const lastAhead = base + totalBits_ / 8 - 8;
        const uint8_t* ahead = base + position_ / 8 + 7;
        if (ahead > lastAhead) return 0;
        uint64_t buffer = windowAt(position_);
        uint64_t count = 56 - position_ % 8;
        const uint64_t tail = 1 + uint64_t(bits);
        const uint64_t codeShift = 63 - uint64_t(bits);
        int64_t left = groups;
        do {
            buffer |= bigEndianAt(ahead) >> count;
            ahead += (63 - count) >> 3;
            count |= 56;
            uint64_t w = buffer;
            const auto next = [&](uint64_t& run, uint64_t& code) __attribute__((always_inline)) {
                // One shift past the run serves both the code and the window
                // (moved on past the code's tail): three steps from one code
                // to the next, and few instructions per code. A run of 64 (an
                // empty window) leaves the window empty.
                const uint64_t leading = uint64_t(std::countl_zero(w));
                const uint64_t shifted = w << (leading & 63);
                code = shifted >> codeShift;
                w = shifted << tail;
                run = leading;
            };
            const uint64_t used = decode(next);
            if (used > count) break;
            commit();
            buffer <<= used;
            count -= used;
            --left;
        } while (left > 0 && ahead <= lastAhead);
        position_ = uint64_t(ahead - base) * 8 - count;
        return groups - left;
    }

    bool endOfBits() const { return endOfBits_; }
    int64_t bytePointer() const {
        const uint64_t lastByteStart = totalBits_ >= 8 ? totalBits_ - 8 : 0;
        const bool byteUsedUp = position_ % 8 == 0 && position_ > 0 && !(endOfBits_ && position_ == lastByteStart);
        return int64_t(position_ / 8) - (byteUsedUp ? 1 : 0);
    }
    int64_t bitPointer() const;
    // The number of data bytes (4 × the word count).
    int64_t byteCount() const { return int64_t(totalBits_ / 8); }
    // The byte at an index of the stream (0 outside).
    uint8_t byte(int64_t index) const;
    // The word that holds the byte at an index, as the machine holds it (0 outside).
    uint32_t word(int64_t index) const;

private:
    // The 64 bits from the current position on (zeros beyond the data).
    [[gnu::always_inline]] uint64_t window() const { return windowAt(position_); }
    [[gnu::always_inline]] uint64_t windowAt(uint64_t position) const {
        return bigEndianAt(data_.data() + position / 8) << (position % 8);
    }
    // The 8 bytes from `at` on, the first the most significant.
    [[gnu::always_inline]] static uint64_t bigEndianAt(const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return w;
    }
    uint32_t meetEnd();

    // The bytes, with 8 zero bytes of padding so that windows never leave the
    // buffer.
    std::vector<uint8_t> data_;
    uint64_t totalBits_ = 0;
    // Index of the next bit to deliver, counted from the first bit.
    uint64_t position_ = 0;
    bool endOfBits_ = false;
};

} // namespace Shardmill

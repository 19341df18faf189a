#include "Shardmill/waveform/Rice.hpp"

#include <algorithm>
#include <array>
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
    // The blocks are written in place into room made ahead for several of
    // them at a time; what is left over is cut off at the end, and on a
    // failure after the last whole block.
    const size_t room = std::max<size_t>(blockCapacity(), 4096);
    size_t count = first;
    try {
        while (!endOfBits()) count += decodeBlock(samples, count, room);
    } catch (...) {
        samples.resize(count);
        throw;
    }
    samples.resize(count);
    diagnostic_.numberOfsamples = int64_t(count - first);
}

inline void Rice::record(int64_t blockStart, uint32_t selector) {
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

// The parameters (k + 1) whose codes are read in groups.
constexpr int groupedShifts = 24;

// For a grouped code of parameter shift s and quotient q, read as
// 2^s + remainder: what turns it into its residual, -2^s plus the quotient's
// multiple of 2^s (quotients 0, 1, 2, 3, 4, ... stand for 0, -1, +1, -2, +2,
// ...). The escape quotient gets a value far out of every range, so that its
// group is left to the exact reads.
constexpr auto groupResidualOffsets = [] {
    std::array<std::array<int64_t, 65>, groupedShifts + 1> table{};
    for (int shift = 1; shift <= groupedShifts; ++shift)
        for (uint64_t q = 0; q < 65; ++q)
            table[size_t(shift)][q] = q == escapeRun ? std::numeric_limits<int64_t>::min() / 4
                                                     : ((int64_t(q >> 1) ^ -int64_t(q & 1)) - 1) * (int64_t(1) << shift);
    return table;
}();

// The first-order groups' offsets also count the quotients: each carries its
// quotient times 2^countShift, so that a sample summed from them carries the
// sum of the quotients so far above its own bits. A sample within 40 bits
// keeps its own bits below (the grouped residuals stay far below 2^39); one
// that is negative, or the escape's (2^39 above its prediction), shows at bit
// 39 or above.
constexpr int countShift = 40;
constexpr uint64_t sampleBits = (uint64_t(1) << countShift) - 1;
constexpr auto countingResidualOffsets = [] {
    std::array<std::array<uint64_t, 65>, groupedShifts + 1> table{};
    for (int shift = 1; shift <= groupedShifts; ++shift)
        for (uint64_t q = 0; q < 65; ++q)
            table[size_t(shift)][q] = (q << countShift) + (q == escapeRun ? uint64_t(1) << (countShift - 1)
                                                                         : uint64_t(groupResidualOffsets[size_t(shift)][q]));
    return table;
}();

// How far the samples of a group of at most `codes` codes of parameter shift
// `bits` (the codes' runs adding up to 63 - codes × (bits + 1) at most, so
// that they fit in a buffer) can lie from the sample before the group,
// escapes aside: a residual of a run q lies within (q / 2 + 2) × 2^bits.
constexpr uint64_t groupReach(int bits, int codes) {
    uint64_t most = 0;
    for (int n = 1; n <= codes; ++n) {
        const int runs = 63 - n * (bits + 1);
        if (runs < 0) break;
        most = std::max(most, (uint64_t(runs + n) / 2 + uint64_t(n)) << bits);
    }
    return most;
}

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

// Codes in a row from the bit reader's fast path, each residual added to the
// prediction of the given order (1: the previous sample; 2: twice the
// previous less the one before). Stops at the block's end, at a code the fast
// path cannot read, or at a sample out of range (yielding true, with `out`
// at that sample). The residual arithmetic is that of `residualOf`, for
// quotients below 64 as the fast path gives them, with no branch per code.
template <int order>
[[gnu::always_inline]] inline bool Rice::predictRun(int k, int64_t limit, uint32_t*& out, uint32_t* end, int64_t& p,
                                                    int64_t& pp) {
    if (k + 1 >= 32) {
        bool failed = false;
        bits_.readRiceCodes(k + 1, escapeRun, end - out, [&](uint64_t q, uint32_t r) {
            bool overflowed = false;
            const int64_t x = residualOf(q, r, k, overflowed) + (order == 1 ? p : 2 * p - pp);
            if (overflowed || x < 0 || x > limit) return !(failed = true);
            *out++ = uint32_t(x);
            pp = p;
            p = x;
            return true;
        });
        return failed;
    }
    const int shift = k + 1;
    int64_t previous = p, beforePrevious = pp;
    uint32_t* o = out;
    bool failed = false;
    // Groups of codes that fit in one buffer each, with one check per group
    // (the parameters that use them keep residuals within 32 bits): a group
    // holding an escape, a code across the buffer or a sample that may be out
    // of range is left to the code-by-code run below, which reads it exactly.
    // G codes to a group, or with `rest`, `size` codes (fewer than G); with S,
    // the parameter's shift is known when the group is built.
    const auto groups = [&]<int G, int S, bool rest>(int64_t count, int size) __attribute__((always_inline)) {
        if constexpr (!rest) size = G;
        const int bits = S > 0 ? S : shift;
        const uint64_t tail = uint64_t(bits) + 1;
        // Unsigned, so that the samples after an escape's far-off value wrap
        // around instead of overflowing.
        uint64_t a = 0, b = 0;
        return bits_.readRiceGroups(
            bits, count,
            [&](auto& next) __attribute__((always_inline)) -> uint64_t {
                a = uint64_t(previous);
                b = uint64_t(beforePrevious);
                // Any sample at or above the limit's bit, or negative, sets a
                // bit the limit does not have; the exact check then decides.
                uint64_t seen = 0;
                uint64_t runs = 0;
                for (int i = 0; i < G; ++i) {
                    if (rest && i == size) break;
                    uint64_t run, code;
                    next(run, code);
                    uint64_t x;
                    if constexpr (order == 1) {
                        x = code + countingResidualOffsets[size_t(bits)][run] + a;
                    } else {
                        x = code + uint64_t(groupResidualOffsets[size_t(bits)][run]) + 2 * a - b;
                        runs += run;
                    }
                    seen |= x;
                    o[i] = uint32_t(x);
                    b = a;
                    a = x;
                }
                if constexpr (order == 1) {
                    seen &= sampleBits;
                    runs = a >> countShift;
                    a &= sampleBits;
                    b &= sampleBits;
                }
                if (seen >= uint64_t(limit)) return ~uint64_t(0);
                return uint64_t(size) * tail + runs;
            },
            [&]() __attribute__((always_inline)) {
                o += size;
                previous = int64_t(a);
                beforePrevious = int64_t(b);
            });
    };
    // First-order groups of samples far enough inside the range that none
    // can leave it (see groupReach) need no check per sample: a group is
    // taken when its last sample is that far inside too (which an escape's
    // far-off value never is), so that the next one can go the same way.
    const auto bandGroups = [&]<int G, int S>(int64_t count) __attribute__((always_inline)) {
        const int bits = S > 0 ? S : shift;
        const uint64_t tail = uint64_t(bits) + 1;
        const uint64_t reach = groupReach(bits, G);
        const uint64_t span = uint64_t(limit) > 2 * reach ? uint64_t(limit) - 2 * reach : 0;
        uint64_t a = 0;
        return bits_.readRiceGroups(
            bits, count,
            [&](auto& next) __attribute__((always_inline)) -> uint64_t {
                a = uint64_t(previous);
                for (int i = 0; i < G; ++i) {
                    uint64_t run, code;
                    next(run, code);
                    a += code + countingResidualOffsets[size_t(bits)][run];
                    o[i] = uint32_t(a);
                }
                const uint64_t runs = a >> countShift;
                a &= sampleBits;
                return a - reach < span ? uint64_t(G) * tail + runs : ~uint64_t(0);
            },
            [&]() __attribute__((always_inline)) {
                o += G;
                previous = int64_t(a);
            });
    };
    const auto inBand = [&]<int G, int S>() __attribute__((always_inline)) {
        const uint64_t reach = groupReach(S > 0 ? S : shift, G);
        return uint64_t(limit) > 2 * reach && uint64_t(previous) - reach < uint64_t(limit) - 2 * reach;
    };
    // Short codes come eight to a group (twelve of the common 3-bit and
    // longer codes of k = 1, which a buffer holds unless their runs add up to
    // more than 20), longer ones four, and the block's last ones in one group;
    // the longest codes one to a group. After a refused group, its first code
    // is read alone and groups go on from the next.
    const auto grouped = [&]<int G, int S>() __attribute__((always_inline)) {
        while (end - o >= G) {
            const int64_t wanted = (end - o) / G;
            int64_t read;
            if constexpr (order == 1)
                read = inBand.template operator()<G, S>() ? bandGroups.template operator()<G, S>(wanted)
                                                          : groups.template operator()<G, S, false>(wanted, G);
            else
                read = groups.template operator()<G, S, false>(wanted, G);
            if (read == wanted) break;
            // The group that was refused, checked sample by sample, or its
            // first code alone.
            if (groups.template operator()<G, S, false>(1, G) == 1) continue;
            if (groups.template operator()<1, S, false>(1, 1) == 0) return;
        }
        if (o < end && end - o < G) groups.template operator()<G, S, true>(1, int(end - o));
    };
    switch (shift) {
    case 1: grouped.template operator()<8, 1>(); break;
    case 2: grouped.template operator()<12, 2>(); break;
    case 3: grouped.template operator()<8, 3>(); break;
    case 4: grouped.template operator()<8, 4>(); break;
    default:
        if (shift <= 11) grouped.template operator()<4, 0>();
    }
    // With a parameter of 24 or less, a residual (below 33 times 2^25 in size)
    // cannot leave 32 bits, and only the sample's range is checked.
    const auto run = [&]<bool wide>() __attribute__((always_inline)) {
        bits_.readRiceCodes(shift, escapeRun, end - o, [&](uint64_t q, uint32_t r) {
            const int64_t residual = int64_t(r) + ((int64_t(q >> 1) ^ -int64_t(q & 1)) * (int64_t(1) << shift));
            const int64_t x = residual + (order == 1 ? previous : 2 * previous - beforePrevious);
            // A residual outside 32 bits or a sample outside [0, limit] ends the run.
            const bool outside = wide ? ((uint64_t(residual + (int64_t(1) << 31)) >> 32) | (uint64_t(x) > uint64_t(limit)))
                                      : uint64_t(x) > uint64_t(limit);
            if (outside) return !(failed = true);
            *o++ = uint32_t(x);
            if constexpr (order == 2) beforePrevious = previous;
            previous = x;
            return true;
        });
    };
    if (o < end) {
        if (shift <= groupedShifts) groups.template operator()<1, 0, false>(end - o, 1);
        if (shift <= 25)
            run.template operator()<false>();
        else
            run.template operator()<true>();
    }
    out = o;
    p = previous;
    // The first-order prediction never reads the sample before the previous one.
    if constexpr (order == 2) pp = beforePrevious;
    return failed;
}

// The runs of codes, built once for any x86-64 and once for processors with
// single-step bit counts and shifts (chosen when the program loads). The
// sanitizers' builds keep one version: the loader's resolver runs before
// their runtimes are ready.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
bool Rice::predictRuns(int order, int k, int64_t limit, uint32_t*& out, uint32_t* end, int64_t& p, int64_t& pp) {
    return order == 1 ? predictRun<1>(k, limit, out, end, p, pp) : predictRun<2>(k, limit, out, end, p, pp);
}

void Rice::decode(std::vector<uint32_t>& samples) {
    const size_t first = samples.size();
    size_t count = 0;
    try {
        count = decodeBlock(samples, first, blockCapacity());
    } catch (...) {
        samples.resize(first);
        throw;
    }
    samples.resize(first + count);
}

size_t Rice::blockCapacity() const { return size_t(std::max<int64_t>(blockSize_, 2)); }

size_t Rice::decodeBlock(std::vector<uint32_t>& samples, size_t at, size_t room) {
    const int64_t blockStart = bits_.bytePointer();
    const int size = int(valueSize_);
    const uint32_t selector = bits_.readBits(2);
    // Data that ends exactly where the previous block ended holds no further
    // block, and neither do fill bits too short for a block's head.
    if (bits_.endOfBits()) return 0;
    const auto makeRoom = [&] {
        if (samples.size() - at < blockCapacity()) {
            // Within the storage the samples have, if it is enough for the block.
            const size_t spare = samples.capacity() - at;
            samples.resize(at + (spare >= blockCapacity() ? std::min(room, spare) : room));
        }
        return samples.data() + at;
    };

    if (selector == 0) {
        const uint32_t value = bits_.readBits(size);
        if (bits_.endOfBits()) return 0;
        record(blockStart, selector);
        std::fill_n(makeRoom(), size_t(blockSize_), value);
        return size_t(blockSize_);
    }

    int64_t k = 0;
    int64_t pp = 0;
    if (selector >= 2) k = bits_.readBits(int(kBits_));
    if (selector == 3) pp = bits_.readBits(size);
    int64_t p = bits_.readBits(size);
    // A head cut off by the end of the data gives no samples.
    if (bits_.endOfBits()) return 0;
    uint32_t* const first = makeRoom();
    uint32_t* out = first;
    if (selector == 3) *out++ = uint32_t(pp);
    *out++ = uint32_t(p);

    const int64_t limit = int64_t(1) << valueSize_;
    // The block's remaining samples are written in place up to the block's
    // size; a block cut off by the end of the data gives what it decoded.
    uint32_t* const end = first + std::max<int64_t>(blockSize_, out - first);
    while (out < end) {
        if (selector >= 2) {
            // Whole codes in a row; whatever they cannot read (an escape, a
            // code across the end of the data) goes through the reads below.
            const bool failed = predictRuns(int(selector) - 1, int(k), limit, out, end, p, pp);
            if (failed) [[unlikely]] {
                record(blockStart, selector);
                overflow();
            }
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
        if (overflowed || x < 0 || x > limit) [[unlikely]] {
            record(blockStart, selector);
            overflow();
        }
        *out++ = uint32_t(x);
        pp = p;
        p = x;
    }
    record(blockStart, selector);
    return size_t(out - first);
}

} // namespace Shardmill

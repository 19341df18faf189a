#include "Shardmill/framing/CRC16.hpp"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVALE_CRC16_CLMUL 1
#endif

namespace Shardmill {

namespace {

constexpr uint16_t polynomial = 0x1021;

// tables[0][b]: the register change that byte b (XORed into the register's top
// byte) leaves after its eight shift steps; tables[k][b]: the same followed by
// k zero bytes. Sixteen bytes then fold into the register with sixteen
// independent lookups instead of a chain of sixteen dependent ones.
constexpr std::array<std::array<uint16_t, 256>, 16> makeTables() {
    std::array<std::array<uint16_t, 256>, 16> tables{};
    for (unsigned index = 0; index < 256; ++index) {
        uint16_t crc = static_cast<uint16_t>(index << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ polynomial : crc << 1);
        tables[0][index] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (unsigned index = 0; index < 256; ++index) {
            const uint16_t previous = tables[k - 1][index];
            tables[k][index] = static_cast<uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    return tables;
}

constexpr auto tables = makeTables();

uint16_t slicedUpdate(uint16_t crc, const uint8_t* p, size_t n) noexcept {
    for (; n >= 16; n -= 16, p += 16) {
        crc = static_cast<uint16_t>(
            tables[15][p[0] ^ (crc >> 8)] ^ tables[14][p[1] ^ (crc & 0xFF)] ^ tables[13][p[2]] ^ tables[12][p[3]] ^
            tables[11][p[4]] ^ tables[10][p[5]] ^ tables[9][p[6]] ^ tables[8][p[7]] ^ tables[7][p[8]] ^
            tables[6][p[9]] ^ tables[5][p[10]] ^ tables[4][p[11]] ^ tables[3][p[12]] ^ tables[2][p[13]] ^
            tables[1][p[14]] ^ tables[0][p[15]]);
    }
    for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc << 8) ^ tables[0][((crc >> 8) ^ *p) & 0xFF]);
    return crc;
}

#ifdef CORVALE_CRC16_CLMUL

// x^power modulo the generator (the x^16 term included), as a polynomial of
// degree below 16.
constexpr uint64_t powerModulo(unsigned power) {
    uint32_t value = 1;
    for (unsigned i = 0; i < power; ++i) {
        value <<= 1;
        if (value & 0x10000) value ^= 0x10000 | polynomial;
    }
    return value;
}

// Carry-less multiplication folding. The data is read as 128-bit blocks, the
// first byte the most significant, so that bit i of a block is the
// coefficient of x^i. An accumulator A followed by a block B stands for
// A·x^128 + B, which is congruent to hi(A)·(x^192 mod G) + lo(A)·(x^128 mod G)
// + B: two multiplications keep the accumulator within 128 bits without
// changing its remainder. Four accumulators run side by side over long data
// (folding across 512 bits) and are folded into one at the end, each by its
// own power of x; the last bytes that make no whole block shift the
// accumulator up by their length and fill the room it leaves, and the
// accumulator's 16 bytes then go through the table register, which yields the
// remainder of the whole message.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i accumulator, __m128i constants, __m128i block) {
    const __m128i high = _mm_clmulepi64_si128(accumulator, constants, 0x11);
    const __m128i low = _mm_clmulepi64_si128(accumulator, constants, 0x00);
    return _mm_xor_si128(_mm_xor_si128(high, low), block);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i loadBlock(const uint8_t* p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Byte shuffles of a block by a length known at run time, read at offset
// 16 - t (t from 1 to 15): `upByBytes` moves byte k to k + t (times x^8t,
// the bytes shifted out dropped), `topBytes` brings the top t bytes down
// (what `upByBytes` drops), `lowBytes` keeps the low t bytes.
alignas(16) constexpr uint8_t upByBytes[32] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                               0x80, 0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,    4,    5,
                                               6,    7,    8,    9,    10,   11,   12,   13,   14,   15};
alignas(16) constexpr uint8_t topBytes[32] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
                                              11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                              0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
alignas(16) constexpr uint8_t lowBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

__attribute__((target("pclmul,sse4.1"))) inline __m128i shuffleAt(const uint8_t* table, std::size_t tail,
                                                                  __m128i block) {
    return _mm_shuffle_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 - tail)));
}

// The 16 bytes of an accumulator through the table register, which yields
// the remainder of the whole message.
__attribute__((target("pclmul,sse4.1"))) inline uint16_t remainderOf(__m128i accumulator) {
    alignas(16) uint8_t bytes[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(accumulator, reverse));
    return slicedUpdate(0, bytes, sizeof bytes);
}

// Folds the whole blocks left from `p` on into the accumulator, then the
// tail of the message that ends at `end`, and answers the register.
__attribute__((target("pclmul,sse4.1"))) uint16_t finishFolding(__m128i accumulator, const uint8_t* p,
                                                                const uint8_t* end) noexcept {
    static constexpr long long x128 = powerModulo(128), x192 = powerModulo(192);
    const __m128i by128 = _mm_set_epi64x(x192, x128);
    for (; end - p >= 16; p += 16)
        accumulator = fold(accumulator, by128, loadBlock(p));
    if (const auto tail = static_cast<std::size_t>(end - p); tail > 0) {
        // A·x^8t + T: the top t bytes of A, times x^128, folded onto the rest
        // of A moved up by t bytes, with the tail's bytes (the low t bytes of
        // the message's last 16) in the room below.
        const __m128i last =
            _mm_and_si128(loadBlock(end - 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowBytes + 16 - tail)));
        const __m128i high = shuffleAt(topBytes, tail, accumulator);
        const __m128i low = _mm_xor_si128(shuffleAt(upByBytes, tail, accumulator), last);
        accumulator = fold(high, by128, low);
    }
    return remainderOf(accumulator);
}

// The register's start value is XORed into the first two message bytes,
// which is the same as starting from it.
__attribute__((target("pclmul,sse4.1"))) uint16_t clmulUpdate(uint16_t crc, const uint8_t* p, size_t n) noexcept {
    static constexpr long long x128 = powerModulo(128), x192 = powerModulo(192);
    static constexpr long long x256 = powerModulo(256), x320 = powerModulo(320);
    static constexpr long long x384 = powerModulo(384), x448 = powerModulo(448);
    static constexpr long long x512 = powerModulo(512), x576 = powerModulo(576);
    const __m128i by128 = _mm_set_epi64x(x192, x128);
    const __m128i by256 = _mm_set_epi64x(x320, x256);
    const __m128i by384 = _mm_set_epi64x(x448, x384);
    const __m128i by512 = _mm_set_epi64x(x576, x512);

    const uint8_t* const end = p + n;
    size_t blocks = n / 16;
    __m128i accumulator = _mm_xor_si128(loadBlock(p), _mm_set_epi64x(static_cast<long long>(uint64_t{crc} << 48), 0));
    p += 16;
    --blocks;

    if (blocks >= 7) {
        // The accumulator is the first lane; the next three blocks start the others.
        __m128i lanes[4] = {accumulator, loadBlock(p), loadBlock(p + 16), loadBlock(p + 32)};
        p += 48;
        blocks -= 3;
        for (; blocks >= 4; blocks -= 4, p += 64) {
            lanes[0] = fold(lanes[0], by512, loadBlock(p));
            lanes[1] = fold(lanes[1], by512, loadBlock(p + 16));
            lanes[2] = fold(lanes[2], by512, loadBlock(p + 32));
            lanes[3] = fold(lanes[3], by512, loadBlock(p + 48));
        }
        // The lanes stand for l0·x^384 + l1·x^256 + l2·x^128 + l3, folded
        // side by side rather than one after another.
        accumulator = _mm_xor_si128(
            _mm_xor_si128(fold(lanes[0], by384, _mm_setzero_si128()), fold(lanes[1], by256, _mm_setzero_si128())),
            fold(lanes[2], by128, lanes[3]));
    }
    return finishFolding(accumulator, p, end);
}

// The same folding four blocks at a time in 512-bit registers, for runs of
// at least two 64-byte blocks: each 128-bit lane of a register is one block,
// and a register Z followed by the next 64 bytes Y stands for Z·x^512 + Y,
// folded lane by lane as above. At the end the lanes L0..L3 stand for
// L0·x^384 + L1·x^256 + L2·x^128 + L3; the first three are folded by their
// own powers in one multiplication and the four are added into one
// accumulator, which the 128-bit code finishes with what is left.
#define CORVALE_CRC16_WIDE "pclmul,sse4.1,avx2,avx512f,avx512bw,vpclmulqdq"

// Each lane's bytes in reverse order.
alignas(64) constexpr uint8_t laneReverse[64] = {
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

__attribute__((target(CORVALE_CRC16_WIDE))) inline __m512i loadWide(const uint8_t* p) {
    return _mm512_shuffle_epi8(_mm512_loadu_si512(p), _mm512_load_si512(laneReverse));
}

__attribute__((target(CORVALE_CRC16_WIDE))) inline __m512i foldWide(__m512i accumulator, __m512i constants,
                                                                    __m512i block) {
    const __m512i high = _mm512_clmulepi64_epi128(accumulator, constants, 0x11);
    const __m512i low = _mm512_clmulepi64_epi128(accumulator, constants, 0x00);
    return _mm512_ternarylogic_epi64(high, low, block, 0x96); // high ^ low ^ block
}

__attribute__((target(CORVALE_CRC16_WIDE))) uint16_t wideUpdate(uint16_t crc, const uint8_t* p, size_t n) noexcept {
    static constexpr long long x128 = powerModulo(128), x192 = powerModulo(192);
    static constexpr long long x256 = powerModulo(256), x320 = powerModulo(320);
    static constexpr long long x384 = powerModulo(384), x448 = powerModulo(448);
    static constexpr long long x512 = powerModulo(512), x576 = powerModulo(576);
    const __m512i by512 = _mm512_set_epi64(x576, x512, x576, x512, x576, x512, x576, x512);
    // Lane k is multiplied by x^(384 - 128k); the last lane is added as it is.
    const __m512i lanePowers = _mm512_set_epi64(0, 0, x192, x128, x320, x256, x448, x384);

    const uint8_t* const end = p + n;
    __m512i lanes = _mm512_xor_si512(
        loadWide(p), _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(uint64_t{crc} << 48), 0));
    for (p += 64; end - p >= 64; p += 64)
        lanes = foldWide(lanes, by512, loadWide(p));

    const __m512i folded = _mm512_xor_si512(_mm512_clmulepi64_epi128(lanes, lanePowers, 0x11),
                                            _mm512_clmulepi64_epi128(lanes, lanePowers, 0x00));
    const __m512i sum = _mm512_mask_xor_epi64(folded, 0xC0, folded, lanes);
    // The four lanes added through memory: GCC 12's own extractions and
    // broadcasts read an undefined register and fail its warnings.
    alignas(64) __m128i parts[4];
    _mm512_store_si512(parts, sum);
    const __m128i accumulator = _mm_xor_si128(_mm_xor_si128(parts[0], parts[1]), _mm_xor_si128(parts[2], parts[3]));
    return finishFolding(accumulator, p, end);
}

bool hasWideClmul() noexcept {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
    return available;
}

bool hasClmul() noexcept {
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

#endif

} // namespace

uint16_t CRC16::update(uint16_t crc, std::span<const uint8_t> bytes) noexcept {
#ifdef CORVALE_CRC16_CLMUL
    if (bytes.size() >= 128 && hasWideClmul()) return wideUpdate(crc, bytes.data(), bytes.size());
    if (bytes.size() >= 32 && hasClmul()) return clmulUpdate(crc, bytes.data(), bytes.size());
#endif
    return slicedUpdate(crc, bytes.data(), bytes.size());
}

uint16_t CRC16::narrowUpdate(uint16_t crc, std::span<const uint8_t> bytes) noexcept {
#ifdef CORVALE_CRC16_CLMUL
    if (bytes.size() >= 32 && hasClmul()) return clmulUpdate(crc, bytes.data(), bytes.size());
#endif
    return slicedUpdate(crc, bytes.data(), bytes.size());
}

uint16_t CRC16::tableUpdate(uint16_t crc, std::span<const uint8_t> bytes) noexcept {
    return slicedUpdate(crc, bytes.data(), bytes.size());
}

} // namespace Shardmill

#include "Support/core/values/UUID.hpp"

#include <bit>
#include <cstring>
#include <random>

#include "Support/core/values/IntegerText.hpp"

namespace Support {

namespace {

// A per-thread xoshiro256** generator, seeded from the system's entropy on a
// thread's first identifier. Records are made by the million, and a Mersenne
// Twister's state refresh showed in every profile of an import.
struct RandomBits {
    uint64_t state[4];
    bool seeded;

    static uint64_t rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void seed() {
        std::random_device device;
        // SplitMix64 spreads the entropy over the whole state, which is then never all zero.
        uint64_t mix = (uint64_t(device()) << 32) | device();
        for (auto& word : state) {
            mix += 0x9E3779B97F4A7C15ull;
            uint64_t z = mix;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        seeded = true;
    }

    uint64_t next() {
        if (!seeded) seed();
        const uint64_t result = rotate(state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotate(state[3], 45);
        return result;
    }
};

// Trivially constructible, so a thread's use needs no initialisation guard.
thread_local RandomBits randomBits{};

} // namespace

UUID::UUID() {
    // Version 4 in the high nibble of byte 6, the RFC 4122 variant in the top
    // bits of byte 8, set in the words so that each is stored whole.
    const uint64_t high = (randomBits.next() & ~uint64_t{0xF000}) | 0x4000;
    const uint64_t low = (randomBits.next() & ~(uint64_t{0xC0} << 56)) | (uint64_t{0x80} << 56);
    const auto bigEndian = [](uint64_t word) {
        return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
    };
    const uint64_t words[2] = {bigEndian(high), bigEndian(low)};
    std::memcpy(bytes_.data(), words, sizeof words);
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byte++] = uint8_t(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace Support

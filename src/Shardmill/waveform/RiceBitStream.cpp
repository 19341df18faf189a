#include "Shardmill/waveform/RiceBitStream.hpp"

namespace Shardmill {

namespace {

// Each word's bytes most significant first, many words to an instruction
// where the processor can swap bytes in vectors (chosen when the program
// loads, as for the decoder).
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
void storeBigEndian(const uint32_t* __restrict words, size_t count, uint8_t* __restrict bytes) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
        std::memcpy(bytes + 4 * i, &w, sizeof w);
    }
}

} // namespace

RiceBitStream::RiceBitStream(std::span<const uint32_t> words)
    : data_(words.size() * 4 + 8, 0), totalBits_(uint64_t(words.size()) * 32) {
    storeBigEndian(words.data(), words.size(), data_.data());
    endOfBits_ = words.empty();
}

uint32_t RiceBitStream::meetEnd() {
    endOfBits_ = true;
    // The reader rests at the start of the last byte.
    position_ = totalBits_ >= 8 ? totalBits_ - 8 : 0;
    return 0;
}

int64_t RiceBitStream::bitPointer() const {
    const uint64_t lastByteStart = totalBits_ >= 8 ? totalBits_ - 8 : 0;
    const bool byteUsedUp = position_ % 8 == 0 && position_ > 0 && !(endOfBits_ && position_ == lastByteStart);
    return byteUsedUp ? -1 : 7 - int64_t(position_ % 8);
}

uint8_t RiceBitStream::byte(int64_t index) const {
    return index >= 0 && uint64_t(index) < totalBits_ / 8 ? data_[size_t(index)] : 0;
}

uint32_t RiceBitStream::word(int64_t index) const {
    if (index < 0 || uint64_t(index) >= totalBits_ / 8) return 0;
    const size_t first = size_t(index) / 4 * 4;
    return uint32_t(data_[first]) << 24 | uint32_t(data_[first + 1]) << 16 |
           uint32_t(data_[first + 2]) << 8 | uint32_t(data_[first + 3]);
}

} // namespace Shardmill

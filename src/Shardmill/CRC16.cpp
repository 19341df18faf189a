#include "Shardmill/CRC16.hpp"

#include <array>

namespace Shardmill {

namespace {

// One entry per value of the register's top byte XOR the input byte: the
// 16-bit remainder that the eight shift steps of that byte leave behind.
constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned index = 0; index < 256; ++index) {
        uint16_t crc = static_cast<uint16_t>(index << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[index] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> table = makeTable();

} // namespace

uint16_t CRC16::update(uint16_t crc, std::span<const uint8_t> bytes) noexcept {
    for (uint8_t byte : bytes)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ byte) & 0xFF]);
    return crc;
}

} // namespace Shardmill

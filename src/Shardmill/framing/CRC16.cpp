#include "Shardmill/framing/CRC16.hpp"

#include <array>

namespace Shardmill {

namespace {

// tables[0][b]: the register change that byte b (XORed into the register's top
// byte) leaves after its eight shift steps; tables[k][b]: the same followed by
// k zero bytes. Eight bytes then fold into the register with eight independent
// lookups instead of a chain of eight dependent ones.
constexpr std::array<std::array<uint16_t, 256>, 8> makeTables() {
    std::array<std::array<uint16_t, 256>, 8> tables{};
    for (unsigned index = 0; index < 256; ++index) {
        uint16_t crc = static_cast<uint16_t>(index << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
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

} // namespace

uint16_t CRC16::update(uint16_t crc, std::span<const uint8_t> bytes) noexcept {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        crc = static_cast<uint16_t>(tables[7][p[0] ^ (crc >> 8)] ^ tables[6][p[1] ^ (crc & 0xFF)] ^
                                    tables[5][p[2]] ^ tables[4][p[3]] ^ tables[3][p[4]] ^ tables[2][p[5]] ^
                                    tables[1][p[6]] ^ tables[0][p[7]]);
    }
    for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc << 8) ^ tables[0][((crc >> 8) ^ *p) & 0xFF]);
    return crc;
}

} // namespace Shardmill

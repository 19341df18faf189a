#pragma once
// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, not reflected,
// no final XOR), the checksum in the trailer of every Ruma and Tavo packet. The
// register can be run over several byte runs in turn (primary header, then the
// data field), and the telemetry writer uses the same code to seal packets.
// Runs of 32 bytes or more are folded with carry-less multiplication where the
// processor has it (checked at run time), runs of 128 bytes or more four
// blocks at a time in 512-bit registers where it has those; the rest goes
// through a 16-way sliced table.

#include <cstdint>
#include <span>

namespace Shardmill {

struct CRC16 {
    static constexpr uint16_t initialValue = 0xFFFF;

    // The register after folding in `bytes`, starting from `crc`.
    static uint16_t update(uint16_t crc, std::span<const uint8_t> bytes) noexcept;

    // `update` without the 512-bit registers, whatever the processor offers.
    static uint16_t narrowUpdate(uint16_t crc, std::span<const uint8_t> bytes) noexcept;

    // `update` through the sliced table alone, whatever the processor offers.
    static uint16_t tableUpdate(uint16_t crc, std::span<const uint8_t> bytes) noexcept;

    // The CRC of `bytes` alone.
    static uint16_t checksum(std::span<const uint8_t> bytes) noexcept { return update(initialValue, bytes); }
};

} // namespace Shardmill

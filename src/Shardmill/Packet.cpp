/*
 * Copies CCSDS header fields into a packet, encodes packets as JSON and reads or recomputes the
 * trailer's checksum. A caller can compare `trailerCRC` with `computeCRC`; each gives nullopt when
 * the data is too short.
 */
#include "Shardmill/Packet.hpp"

#include "Shardmill/CRC16.hpp"
#include "Support/Coding.hpp"
#include "Support/JSONEncoder.hpp"

namespace Shardmill {

void Packet::setHeader(const CCSDS& ccsds) {
    setApid(ccsds.apid());
    setSequenceFlag(ccsds.sequenceFlag());
    setSequenceCount(ccsds.sequenceCount());
    setLength(ccsds.dataLength());
}

std::optional<std::string> Packet::jsonString() const {
    try {
        return Support::JSONEncoder().encode(*this);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<uint16_t> Packet::trailerSync(const CCSDS& ccsds) {
    const auto& data = ccsds.data();
    const size_t n = data.size();
    if (n < 4) return std::nullopt;
    // Low byte first, unlike the CRC: data ending in 34 12 AB CD gives sync 0x1234 and CRC 0xABCD.
    return static_cast<uint16_t>(data[n - 4] | (data[n - 3] << 8));
}

std::optional<uint16_t> Packet::trailerCRC(const CCSDS& ccsds) {
    const auto& data = ccsds.data();
    const size_t n = data.size();
    if (n < 2) return std::nullopt;
    return static_cast<uint16_t>((data[n - 2] << 8) | data[n - 1]);
}

std::optional<uint16_t> Packet::computeCRC(const CCSDS& ccsds) {
    const auto& data = ccsds.data();
    const size_t n = data.size();
    if (n < 3) return std::nullopt;
    const uint16_t header = CRC16::update(CRC16::initialValue, {ccsds.primaryHeader().data(), ccsds.primaryHeader().size()});
    // Continues from the header's CRC and leaves out the last two bytes, which hold the stored
    // CRC.
    return CRC16::update(header, {data.data(), n - 2});
}

} // namespace Shardmill

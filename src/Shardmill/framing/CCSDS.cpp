/*
 * Builds packets from big-endian octets held in memory or read from a stream. Every route ends in
 * the header constructor, which reads six octets unchecked, so the factories make sure of them
 * first. The memory routes demand an exact size, while the stream routes meet in `readRest`, which
 * lets the parsed header decide how much `readData` takes. Copying routes fill `data_`; in-place
 * routes set `inPlace_`, which `data()` prefers when it is set.
 */
#include "Shardmill/framing/CCSDS.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillLogger.hpp"

namespace Shardmill {

// Octets 0D 82 C0 05 00 0A give version 0, telemetry, a secondary header, apid (5 << 8) | 0x82 =
// 1410, flag 3 (unsegmented), count 5 and length 10, which means 11 data octets.
CCSDS::CCSDS(Key, const uint8_t* o) noexcept
    : versionNumber_(o[0] >> 5),
      packetType_((o[0] & 0x10) ? CCSDSPacketType::commanding : CCSDSPacketType::telemetry),
      hasSecondaryHeader_((o[0] & 0x08) != 0),
      apid_(((o[0] & 0x07) << 8) | o[1]),
      sequenceFlag_(static_cast<CCSDSSequenceFlag>(o[2] >> 6)),
      sequenceCount_(((o[2] & 0x3F) << 8) | o[3]),
      dataLength_((o[4] << 8) | o[5]),
      primaryHeader_{o[0], o[1], o[2], o[3], o[4], o[5]} {}

// Needs at least six octets, which `inPlace` checks beforehand. Setting `whole_` lets `octets()`
// step back from the data field to the header, so it holds only where the two are contiguous.
CCSDS::CCSDS(Key key, std::span<const uint8_t> octets, int64_t readBytes) noexcept : CCSDS(key, octets.data()) {
    inPlace_ = octets.subspan(headerLength);
    whole_ = true;
    readBytes_ = readBytes;
}

std::optional<CCSDS> CCSDS::parseHeader(std::span<const uint8_t> octets) {
    if (octets.size() != headerLength) return std::nullopt;
    return CCSDS(Key(), octets.data());
}

std::optional<CCSDS> CCSDS::fromBytes(std::span<const uint8_t> octets, std::shared_ptr<const SFDU> sfdu,
                                      int64_t readBytes) {
    if (octets.size() < headerLength) return std::nullopt;
    CCSDS packet(Key(), octets.data());
    // The length field is one less than the data octets, so a packet has length + 7 octets: 17
    // octets need a length of 10. A bare header gives -1, which no length field matches.
    if (packet.dataLength_ != static_cast<int64_t>(octets.size()) - 7) return std::nullopt;
    packet.data_.assign(octets.begin() + headerLength, octets.end());
    packet.sfdu_ = std::move(sfdu);
    packet.readBytes_ = readBytes;
    return packet;
}

std::optional<CCSDS> CCSDS::inPlace(std::span<const uint8_t> octets, int64_t readBytes) {
    // The size test comes first because the length is taken straight from octets 4 and 5.
    if (octets.size() < headerLength || (octets[4] << 8 | octets[5]) != static_cast<int64_t>(octets.size()) - 7)
        return std::nullopt;
    // Made in the returned optional itself: a packet made first and moved in
    // is read back from stores not yet written through, which stalls.
    return std::optional<CCSDS>(std::in_place, Key(), octets, readBytes);
}

std::optional<CCSDS> CCSDS::read(Support::InputStream& stream, int64_t precedingBytes) {
    uint8_t header[headerLength] = {};
    return readRest(stream, header, 0, precedingBytes, false);
}

std::optional<CCSDS> CCSDS::readInPlace(Support::InputStream& stream, int64_t precedingBytes) {
    uint8_t header[headerLength] = {};
    return readRest(stream, header, 0, precedingBytes, true);
}

std::optional<CCSDS> CCSDS::read(Support::InputStream& stream, uint16_t firstWord, int64_t precedingBytes) {
    uint8_t header[headerLength] = {static_cast<uint8_t>(firstWord >> 8), static_cast<uint8_t>(firstWord & 0xFF)};
    return readRest(stream, header, 2, precedingBytes, false);
}

std::optional<CCSDS> CCSDS::readRest(Support::InputStream& stream, uint8_t* header, std::size_t alreadyRead,
                                     int64_t precedingBytes, bool inPlace) {
    if (!stream.hasBytesAvailable()) {
        const auto& logger = ShardmillLogger::logger();
        if (logger->should_log(spdlog::level::warn))
            logger->warn("read(uint8:):{} stream does not contain bytes to read", __LINE__);
        return std::nullopt;
    }
    // Four octets when the caller has already read the first word, otherwise six.
    const auto headerRest = static_cast<int64_t>(headerLength - alreadyRead);
    if (stream.read(header + alreadyRead, headerRest) != headerRest) return std::nullopt;
    CCSDS packet(Key(), header);
    if (!packet.readData(stream, packet.dataLength_ + 1, inPlace)) return std::nullopt;
    // The 7 covers the whole header, including a first word read by the caller, so
    // `precedingBytes` must leave that word out. Length 10 after 4 framing bytes counts as 21.
    packet.readBytes_ = packet.dataLength_ + 7 + precedingBytes;
    return packet;
}

bool CCSDS::readData(Support::InputStream& stream, int64_t count, bool inPlace) {
    if (!inPlace) {
        // Sized once from the header before any data octet is read.
        data_.resize(static_cast<std::size_t>(count));
        // A short read leaves `data_` partly filled, but `readRest` then drops the packet.
        return stream.read(data_.data(), count) == count;
    }
    const auto length = static_cast<std::size_t>(count);
    if (const uint8_t* bytes = stream.peek(length)) {
        inPlace_ = {bytes, length};
        stream.skip(length);
        return true;
    }
    // Cut off: the octets that remain are taken, as a copying read takes them.
    while (stream.hasBytesAvailable()) stream.skip(stream.bytesInBlock());
    return false;
}

std::string CCSDS::description() const {
    return fmt::format("apid: {}  length: {}  sequence count: {}  sequence flag: {}", apid_, dataLength_,
                       sequenceCount_, Support::text(sequenceFlag_));
}

} // namespace Shardmill

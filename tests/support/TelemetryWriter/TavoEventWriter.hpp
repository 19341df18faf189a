#pragma once
// Writes whole Tavo events as science data (or science fetch) packets, for
// every flight-software generation: from version 3 on the header packet and
// the fragments of each channel, plain, packed (version 5 on) or Rice-coded;
// for versions 1 and 2 the joined record (4 bytes, the header, the six
// channels as packed groups in the order high, low, mid gain, target, ion
// grid, velocity grid, and 4 closing words) cut into numbered packets.

#include <cstdint>
#include <optional>
#include <vector>

#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "TelemetryWriter/EventChannelWords.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"

namespace TelemetryWriter {

struct TavoEventChannel {
    Shardmill::TavoSciDataType type;
    std::vector<uint32_t> samples;
};

struct TavoEventSpec {
    int version = 9;
    EventHeaderWriter header = EventHeaderWriter::withBlocks(1, 1, 1, 1);
    uint32_t aid = 1;
    WaveformCoding coding = WaveformCoding::plain;
    // Rice-coded channels whose packets also carry the packed flag.
    bool flagPackedToo = false;
    std::vector<TavoEventChannel> channels;
    // Versions 3 and later: words per fragment (0: one fragment per channel).
    size_t fragmentWords = 4000;
    // Versions 1 and 2: bytes per packet.
    size_t packetBytes = 1500;
    // Versions 1 and 2: the header's packet length is set from the record
    // unless this is true.
    bool keepPacketLength = false;
    // Versions 1 and 2: extra bytes after the record (a damaged length).
    size_t extraBytes = 0;
    // The content every packet announces; by default header and channels.
    std::optional<uint8_t> dataContent;
    bool withoutHeaderPacket = false;
    // Science fetch packets (APID 0x591) instead of science data (0x590).
    bool fetch = false;
    // The sequence count of the first packet (the others count on, modulo
    // 2^14) and the generation time every packet carries.
    uint16_t firstSequenceCount = 0;
    uint32_t seconds = 0;
    uint16_t subSeconds = 0;
};

// The samples a channel needs for the header's block counts: a pulse on a
// baseline with a little noise, different per channel and seed.
std::vector<uint32_t> tavoTestSamples(const EventHeaderWriter& header, Shardmill::TavoSciDataType type,
                                      uint32_t seed);

// The six channels filled with test samples.
std::vector<TavoEventChannel> tavoTestChannels(const EventHeaderWriter& header, uint32_t seed);

// The joined record of versions 1 and 2 (without the 4 bytes and header that
// lead the first packet): groups of every channel and 4 closing words.
std::vector<uint8_t> tavoJoinedRecord(const TavoEventSpec& spec);

// The packets as CCSDS packet bytes, in writing order.
std::vector<std::vector<uint8_t>> tavoEventPackets(const TavoEventSpec& spec);
// The same packets as records.
std::vector<Shardmill::PacketPointer> tavoEventRecords(const TavoEventSpec& spec);

} // namespace TelemetryWriter

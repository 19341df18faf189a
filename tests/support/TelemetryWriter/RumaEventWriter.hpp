#pragma once
// Writes whole Ruma events as science transfer packets: the header packet and
// the fragments of each channel, plain, packed or Rice-coded, so that tests
// and benchmarks assemble events made from known samples.

#include <cstdint>
#include <optional>
#include <vector>

#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/ruma/RumaSciDataType.hpp"
#include "TelemetryWriter/EventChannelWords.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"

namespace TelemetryWriter {

struct RumaEventChannel {
    Shardmill::RumaSciDataType type;
    std::vector<uint32_t> samples;
};

struct RumaEventSpec {
    EventHeaderWriter header = EventHeaderWriter::withBlocks(1, 1, 1, 1);
    uint32_t aid = 1;
    WaveformCoding coding = WaveformCoding::plain;
    std::vector<RumaEventChannel> channels;
    // Words per fragment (0: one fragment per channel).
    size_t fragmentWords = 4000;
    // The content announced by every packet; by default header and channels.
    std::optional<uint8_t> dataContent;
    // Leave the header packet out.
    bool withoutHeaderPacket = false;
};

// The channel samples the header's block counts call for: a pulse on a
// baseline, different for each channel.
std::vector<uint32_t> rumaTestSamples(const EventHeaderWriter& header, Shardmill::RumaSciDataType type, uint32_t seed);

// The packets, header first, as CCSDS packet bytes.
std::vector<std::vector<uint8_t>> rumaEventPackets(const RumaEventSpec& spec);
// The same packets as records.
std::vector<Shardmill::PacketPointer> rumaEventRecords(const RumaEventSpec& spec);

} // namespace TelemetryWriter

/*
 * Turns an event description into CCSDS packet bytes and, on request, parses those bytes into
 * packet records. Each channel's samples are coded into 32-bit words, cut into fragments and
 * wrapped with a metadata block that is updated from packet to packet. One sequence counter runs
 * through the header packet and the fragments of all channels, so the packets follow the channel
 * order of the spec. A separate generator makes repeatable samples to fill those channels.
 */
#include "TelemetryWriter/RumaEventWriter.hpp"

#include <cmath>
#include <stdexcept>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

namespace TelemetryWriter {

namespace {
bool isHighSpeed(Shardmill::RumaSciDataType type) {
    using T = Shardmill::RumaSciDataType;
    return type == T::highGainWaveform || type == T::midGainWaveform || type == T::lowGainWaveform;
}
} // namespace

std::vector<uint32_t> rumaTestSamples(const EventHeaderWriter& header, Shardmill::RumaSciDataType type,
                                      uint32_t seed) {
    const auto& f = header.fields;
    const bool fast = isHighSpeed(type);
    // With one block before and one after the trigger, a high-speed channel gets 1024 samples and
    // any other 16.
    const size_t count = fast ? size_t(512 * (f.hsPreTriggerBlocksNumber + f.hsPostTriggerBlocksNumber))
                              : size_t(8 * (f.lsPreTriggerBlocksNumber + f.lsPostTriggerBlocksNumber));
    const double top = fast ? 1023 : 4095;
    std::vector<uint32_t> samples(count);
    // Unsigned arithmetic wraps, so the same seed and type give the same samples on every run,
    // while another type shifts the noise.
    uint32_t state = seed * 2654435761u + uint32_t(type);
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 29);  // 0 to 7
        const double t = double(i) / double(count);
        const double pulse = 0.6 * top * std::exp(-std::pow((t - 0.5) * 12, 2));
        samples[i] = uint32_t(std::min(top, 0.2 * top + pulse + noise));
    }
    return samples;
}

std::vector<std::vector<uint8_t>> rumaEventPackets(const RumaEventSpec& spec) {
    uint8_t content = 0x01;
    // The type values are ORed into the header's bit 0x01, so listing a channel type twice changes
    // nothing.
    for (const auto& channel : spec.channels) content |= Shardmill::rawValue(channel.type);
    if (spec.dataContent) content = *spec.dataContent;
    const uint16_t eventNumber = uint16_t(spec.header.fields.eventNumber);

    RumaMetadataSpec meta;
    meta.aid = spec.aid;
    meta.dataContent = content;
    meta.eventNumber = eventNumber;
    meta.isCompressed = spec.coding == WaveformCoding::rice;
    meta.isPacked = spec.coding == WaveformCoding::packed;

    std::vector<std::vector<uint8_t>> packets;
    RumaPacketSpec packetSpec;
    uint16_t sequence = 0;
    if (!spec.withoutHeaderPacket) {
        meta.dataType = Shardmill::rawValue(Shardmill::RumaSciDataType::header);
        packetSpec.sequenceCount = sequence++;
        packets.push_back(rumaSciencePacket(packetSpec, meta, spec.header.bytes()));
    }
    for (const auto& channel : spec.channels) {
        meta.dataType = Shardmill::rawValue(channel.type);
        const auto words = channelWords(channel.samples, spec.coding, isHighSpeed(channel.type));
        size_t offset = 0;
        bool first = true;
        for (const auto& fragment : fragmentsOf(words, spec.fragmentWords)) {
            // The offset counts 32-bit words, not bytes: with 4000-word fragments the 17th starts
            // at 64000 and still fits, while an 18th at 68000 throws.
            if (offset > 0xFFFF) throw std::invalid_argument("rumaEventPackets: fragment offset beyond 16 bits");
            meta.fragmentOffset = uint16_t(offset);
            // The flag is clear on a channel's first fragment even when more follow, and set on
            // the later ones.
            meta.isFragmented = !first;
            packetSpec.sequenceCount = sequence++;
            packets.push_back(rumaSciencePacket(packetSpec, meta, bigEndianWords(fragment)));
            offset += fragment.size();
            first = false;
        }
    }
    return packets;
}

std::vector<Shardmill::PacketPointer> rumaEventRecords(const RumaEventSpec& spec) {
    std::vector<Shardmill::PacketPointer> records;
    for (const auto& bytes : rumaEventPackets(spec)) {
        const auto ccsds = Shardmill::CCSDS::fromBytes(bytes);
        if (!ccsds) throw std::runtime_error("rumaEventRecords: no CCSDS packet");
        records.push_back(std::make_shared<Shardmill::RumaSciDataPacket>(*ccsds));
    }
    return records;
}

} // namespace TelemetryWriter

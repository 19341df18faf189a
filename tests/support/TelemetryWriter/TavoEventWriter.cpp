/*
 * Writes Tavo events in two layouts, chosen by the version in the spec. Up to version 2, the
 * header and all channels are joined into one byte string that is cut into numbered packets
 * without regard to channel borders. Later versions send a header packet and then each channel's
 * own fragments, with type, offset and flags in the metadata. Both paths share one packet-writing
 * step, which reads the current metadata and advances the sequence count. The resulting bytes can
 * also be parsed into science data or fetch records.
 */
#include "TelemetryWriter/TavoEventWriter.hpp"

#include <cmath>
#include <stdexcept>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace TelemetryWriter {

namespace {

using Shardmill::TavoSciDataType;

bool isHighSpeed(TavoSciDataType type) {
    return type == TavoSciDataType::highGainWaveform || type == TavoSciDataType::midGainWaveform ||
           type == TavoSciDataType::lowGainWaveform;
}

std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    appendBigEndian(bytes, words);
    return bytes;
}

// The first channel of the type wins, and null means the spec has none. The pointer refers into
// the spec, so it is valid only while the spec lives and its channels are unchanged.
const std::vector<uint32_t>* samplesOf(const TavoEventSpec& spec, TavoSciDataType type) {
    for (const auto& channel : spec.channels)
        if (channel.type == type) return &channel.samples;
    return nullptr;
}

EventHeaderWriter headerWithLength(const TavoEventSpec& spec, size_t recordBytes) {
    EventHeaderWriter header = spec.header;
    // The length is counted in 32-bit words and covers the record plus 256 bytes: a record of only
    // the 16 closing bytes gives (16 + 256) / 4 = 68.
    if (!spec.keepPacketLength) header.fields.packetLength = int64_t(recordBytes + 256) / 4;
    return header;
}

} // namespace

std::vector<uint32_t> tavoTestSamples(const EventHeaderWriter& header, TavoSciDataType type, uint32_t seed) {
    const auto& f = header.fields;
    const bool fast = isHighSpeed(type);
    const size_t count = fast ? size_t(512 * (f.hsPreTriggerBlocksNumber + f.hsPostTriggerBlocksNumber))
                              : size_t(8 * (f.lsPreTriggerBlocksNumber + f.lsPostTriggerBlocksNumber));
    const double top = fast ? 1023 : 4095;
    std::vector<uint32_t> samples(count);
    uint32_t state = seed * 2246822519u + uint32_t(type) * 3266489917u;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 29);
        const double t = double(i) / double(count);
        // The pulse height grows with the type's numeric value and peaks at 40 % of the samples. A
        // value of 8 would give a factor of 1.1, which is why the sum is limited to the channel's
        // top value below.
        const double pulse = (0.3 + 0.1 * double(int(type))) * top * std::exp(-std::pow((t - 0.4) * 10, 2));
        samples[i] = uint32_t(std::min(top, 0.1 * top + pulse + noise));
    }
    return samples;
}

std::vector<TavoEventChannel> tavoTestChannels(const EventHeaderWriter& header, uint32_t seed) {
    std::vector<TavoEventChannel> channels;
    for (auto type : {TavoSciDataType::highGainWaveform, TavoSciDataType::midGainWaveform,
                      TavoSciDataType::lowGainWaveform, TavoSciDataType::targetWaveform,
                      TavoSciDataType::ionGridWaveform, TavoSciDataType::velocityGridWaveform})
        channels.push_back({type, tavoTestSamples(header, type, seed)});
    return channels;
}

std::vector<uint8_t> tavoJoinedRecord(const TavoEventSpec& spec) {
    std::vector<uint32_t> words;
    // This order is fixed by the record layout and does not depend on the order of the channels in
    // the spec. A channel missing from the spec adds no groups, and the later ones move up.
    for (auto type : {TavoSciDataType::highGainWaveform, TavoSciDataType::lowGainWaveform,
                      TavoSciDataType::midGainWaveform, TavoSciDataType::targetWaveform,
                      TavoSciDataType::ionGridWaveform, TavoSciDataType::velocityGridWaveform})
        if (const auto* samples = samplesOf(spec, type)) {
            const auto groups = joinedGroupWords(*samples, isHighSpeed(type));
            words.insert(words.end(), groups.begin(), groups.end());
        }
    words.insert(words.end(), 4, 0u);
    return bytesOf(words);
}

std::vector<std::vector<uint8_t>> tavoEventPackets(const TavoEventSpec& spec) {
    const uint16_t apid = spec.fetch ? 0x591 : 0x590;
    const uint16_t eventNumber = uint16_t(spec.header.fields.eventNumber);
    TavoMetadataFields meta;
    meta.version = spec.version;
    meta.aid = spec.aid;
    meta.eventNumber = eventNumber;
    meta.apid = apid;

    std::vector<std::vector<uint8_t>> packets;
    uint16_t sequence = spec.firstSequenceCount;
    // The metadata is captured by reference, so its fields must be set before each call; whatever
    // they hold at that moment goes into the packet.
    auto write = [&](const std::vector<uint8_t>& fragment) {
        auto packetSpec = tavoPacketSpec(apid, tavoSciencePayload(meta, fragment));
        // The mask keeps the count within 14 bits: after 16383 comes 0.
        packetSpec.sequenceCount = sequence++ & 0x3FFF;
        packetSpec.seconds = spec.seconds;
        packetSpec.subSeconds = spec.subSeconds;
        packets.push_back(tavoPacket(packetSpec));
    };

    if (spec.version <= 2) {
        // The record must exist before the header, whose packet length depends on the record's
        // size. The extra bytes are added afterwards and are not counted in that length.
        const auto record = tavoJoinedRecord(spec);
        std::vector<uint8_t> all(4, 0);
        const auto header = headerWithLength(spec, record.size()).bytes();
        all.insert(all.end(), header.begin(), header.end());
        all.insert(all.end(), record.begin(), record.end());
        all.insert(all.end(), spec.extraBytes, 0xEE);
        uint32_t count = 0;
        // With 1500 bytes per packet, 3200 bytes become packets of 1500, 1500 and 200 bytes,
        // numbered 0, 1 and 2. The packet size must be above zero for the loop to advance.
        for (size_t start = 0; start < all.size(); start += spec.packetBytes) {
            meta.pktCount = count++;
            const size_t end = std::min(all.size(), start + spec.packetBytes);
            write(std::vector<uint8_t>(all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(end)));
        }
        return packets;
    }

    uint8_t content = 0x01;
    for (const auto& channel : spec.channels) content |= Shardmill::rawValue(channel.type);
    meta.dataContent = spec.dataContent.value_or(content);
    meta.compressed = spec.coding == WaveformCoding::rice;
    // The extra flag changes only the metadata; the words are still coded by `spec.coding` alone.
    meta.packed = spec.coding == WaveformCoding::packed || spec.flagPackedToo;
    if (!spec.withoutHeaderPacket) {
        meta.dataType = Shardmill::rawValue(TavoSciDataType::header);
        write(spec.header.bytes());
    }
    // Versions 3 and 4 use Rice blocks of 512 samples, later ones blocks of 64.
    const int riceBlock = spec.version <= 4 ? 512 : 64;
    for (const auto& channel : spec.channels) {
        meta.dataType = Shardmill::rawValue(channel.type);
        const auto words = channelWords(channel.samples, spec.coding, isHighSpeed(channel.type), riceBlock);
        size_t offset = 0;
        bool first = true;
        for (const auto& fragment : fragmentsOf(words, spec.fragmentWords)) {
            // The offset counts words from the start of the channel and begins again at 0 for the
            // next one. A fragment may start at 65535 at most, or the 16-bit field could not hold
            // its offset.
            if (offset > 0xFFFF) throw std::invalid_argument("tavoEventPackets: fragment offset beyond 16 bits");
            meta.fragmentOffset = uint16_t(offset);
            meta.fragmented = !first;
            write(bytesOf(fragment));
            offset += fragment.size();
            first = false;
        }
    }
    return packets;
}

std::vector<Shardmill::PacketPointer> tavoEventRecords(const TavoEventSpec& spec) {
    std::vector<Shardmill::PacketPointer> records;
    for (const auto& bytes : tavoEventPackets(spec)) {
        const auto ccsds = Shardmill::CCSDS::fromBytes(bytes);
        if (!ccsds) throw std::runtime_error("tavoEventRecords: no CCSDS packet");
        // The record class follows the same switch that chose the APID, so fetch packets are
        // parsed as fetch records.
        if (spec.fetch)
            records.push_back(std::make_shared<Shardmill::TavoSciFetchPacket>(*ccsds));
        else
            records.push_back(std::make_shared<Shardmill::TavoSciDataPacket>(*ccsds));
    }
    return records;
}

} // namespace TelemetryWriter

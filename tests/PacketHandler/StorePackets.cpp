/*
 * Turns the telemetry writer's bytes into the shared packet records that store tests keep. Most
 * kinds take one path: a spec is filled from the timing, the writer encodes it, the bytes are
 * parsed as a CCSDS packet, and a factory wraps that packet for the requested type. Tavo science
 * comes from a whole written event instead, and two further variants pass such a packet through
 * JSON. The list of all record types is built on the three per-instrument functions.
 */
#include "StorePackets.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Shardmill/qor/QorRecordKinds.hpp"
#include "Shardmill/ruma/RumaRecordKinds.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace StorePackets {

using namespace Shardmill;

namespace {
// Throws when the bytes do not parse, so a writer failure ends the test with a message instead of
// dereferencing an empty optional.
CCSDS ccsds(const std::vector<uint8_t>& bytes) {
    auto packet = CCSDS::fromBytes(bytes);
    if (!packet) throw std::runtime_error("writer made no CCSDS packet");
    return *packet;
}
} // namespace

PacketPointer tavoScience(Timing timing, int version, bool fetch, bool withHeader) {
    TelemetryWriter::TavoEventSpec spec;
    spec.version = version;
    spec.fetch = fetch;
    spec.firstSequenceCount = timing.sequenceCount;
    spec.seconds = timing.seconds;
    spec.subSeconds = timing.subSeconds;
    spec.channels = TelemetryWriter::tavoTestChannels(spec.header, 3);
    auto records = TelemetryWriter::tavoEventRecords(spec);
    // One event yields several records. The first holds the event header and the last a waveform
    // fragment, so the two ends of the list serve both kinds of caller.
    return withHeader ? records.front() : records.back();
}

// Encodes a version 5 packet, replaces the version number in the JSON and decodes the result. Only
// the metadata says 7; the rest is still what the writer made for version 5.
PacketPointer tavoVersion7Science(Timing timing) {
    auto json = nlohmann::json::parse(*tavoScience(timing, 5)->jsonString());
    json["metaData"]["fswVersion"] = 7;
    return std::make_shared<TavoSciDataPacket>(Support::JSONDecoder().decode<TavoSciDataPacket>(json.dump()));
}

PacketPointer tavoScienceFromDocument(Timing timing, int version) {
    return std::make_shared<TavoSciDataPacket>(
        Support::JSONDecoder().decode<TavoSciDataPacket>(*tavoScience(timing, version)->jsonString()));
}

PacketPointer tavo(TavoPacketType type, Timing timing) {
    if (type == TavoPacketType::sciData || type == TavoPacketType::sciFetch)
        return tavoScience(timing, 9, type == TavoPacketType::sciFetch);
    // Filler for the types whose content does not matter here; a science catalog gets a chunk from
    // its own writer instead.
    std::vector<uint8_t> payload{1, 2, 3, 4, 5, 6, 7, 8};
    if (type == TavoPacketType::sciCatalog) payload = TelemetryWriter::tavoCatalogChunk({}, {});
    auto spec = TelemetryWriter::tavoPacketSpec(uint16_t(Support::rawValue(type)), payload);
    spec.seconds = timing.seconds;
    spec.subSeconds = timing.subSeconds;
    spec.sequenceCount = timing.sequenceCount;
    return PacketPointer(TavoRecordKinds::record(type, ccsds(TelemetryWriter::tavoPacket(spec))));
}

PacketPointer ruma(RumaPacketType type, Timing timing) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = uint16_t(Support::rawValue(type));
    spec.seconds = timing.seconds;
    spec.subSeconds = timing.subSeconds;
    spec.sequenceCount = timing.sequenceCount;
    spec.body = {9, 8, 7, 6};
    // Ruma science data needs a metadata block and a payload besides the body, so it has its own
    // writer and is constructed directly, not through the record factory.
    if (type == RumaPacketType::sciData) {
        const std::vector<uint8_t> payload(16, 0x5A);
        return std::make_shared<RumaSciDataPacket>(
            ccsds(TelemetryWriter::rumaSciencePacket(spec, TelemetryWriter::RumaMetadataSpec{}, payload)));
    }
    return PacketPointer(RumaRecordKinds::record(type, ccsds(TelemetryWriter::rumaPacket(spec))));
}

PacketPointer qor(QORPacketType type, Timing timing) {
    TelemetryWriter::QorPacketSpec spec;
    // The type fills the low six bits below a fixed prefix: 27 << 6 is 1728, so a type with raw
    // value 3 would give 1731.
    spec.apid = uint16_t((27 << 6) | Support::rawValue(type));
    spec.seconds = timing.seconds;
    spec.thousandths = uint8_t(timing.subSeconds);
    spec.sequenceCount = timing.sequenceCount;
    spec.data = {4, 3, 2, 1};
    return PacketPointer(QorRecordKinds::record(type, ccsds(TelemetryWriter::qorPacket(spec))));
}

std::vector<PacketPointer> everyRecordType(Timing timing) {
    using T = TavoPacketType;
    using R = RumaPacketType;
    using Q = QORPacketType;
    std::vector<PacketPointer> packets;
    // The three lists are written by hand and hold 16, 13 and 7 types, 36 in all. A new enumerator
    // appears in the result only once it is added here, and its place decides its index.
    for (auto type : {T::sciData, T::sciFetch, T::sciCatalog, T::catalogList, T::status, T::evtmsg, T::sw, T::hw,
                      T::adp, T::evtlog, T::pmlog, T::cmdlog, T::dump, T::ftable, T::dwell, T::adcReg})
        packets.push_back(tavo(type, timing));
    for (auto type : {R::sciData, R::analogHK, R::evtmsg, R::sw, R::hw, R::autonomy, R::evtlog, R::pmlog, R::cmdlog,
                      R::dump, R::ftable, R::dwell, R::adcReg})
        packets.push_back(ruma(type, timing));
    for (auto type : {Q::hk, Q::science, Q::science2, Q::sci2hk, Q::hrd, Q::mro, Q::science3})
        packets.push_back(qor(type, timing));
    return packets;
}

} // namespace StorePackets

/*
 * Builds decoded packets from plain structs whose defaults make a usable packet, so a test sets
 * only the fields it is about. A struct is laid out field by field as payload bytes, the telemetry
 * writer wraps these in a packet, and record reads that packet back as a typed one. Tests thus go
 * through the real framing in both directions. The definition tables are separate and shared by
 * all callers in the process.
 */
#pragma once
// The shipped Tavo definitions (flight software 9) loaded once, and Tavo
// status and event-message packets written by the telemetry writer in the
// layouts of those definitions, for the extraction tests.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TavoSampleMission.hpp"

namespace ExtractionFixtures {

struct TavoDefinitions {
    PacketDecoder::PacketItemTypes types;
    PacketDecoder::PacketItemStates states;
    PacketDecoder::PacketItemConverters converters;
    PacketDecoder::ContentDictionary content;
    PacketDecoder::CommandDictionary commands;
};

inline const TavoDefinitions& tavo() {
    // Loaded at the first call and kept until the program ends, so later calls cost nothing and
    // the reference stays valid.
    static const TavoDefinitions definitions = [] {
        using namespace PacketDecoder::PacketStore;
        constexpr auto fsw = Shardmill::TavoFSW::version9;
        TavoDefinitions d;
        d.types = typesDictionary(Shardmill::InstrumentType::tavo, fsw);
        d.states = statesDictionary(Shardmill::InstrumentType::tavo, fsw);
        d.converters = converterDictionary(Shardmill::InstrumentType::tavo, fsw);
        // The content dictionary is built from the types, so they must be loaded before it.
        d.content = contentDictionary(Shardmill::InstrumentType::tavo, fsw, d.types);
        d.commands = commandDictionary(Shardmill::InstrumentType::tavo, fsw);
        return d;
    }();
    return definitions;
}

inline void put(std::vector<uint8_t>& bytes, uint32_t value, int octets) {
    TelemetryWriter::appendBigEndian(bytes, value, octets);
}

// A typed record of written packet bytes.
inline Shardmill::PacketPointer record(Shardmill::TavoPacketType type, const std::vector<uint8_t>& bytes) {
    const auto ccsds = Shardmill::CCSDS::fromBytes(bytes);
    return Shardmill::PacketPointer(Shardmill::TAVOPacket::record(type, *ccsds));
}

// The fields of a health and status packet (layout "tavo_stat_hk_frame").
struct Status {
    uint16_t sequenceCount = 0;
    uint32_t seconds = 1000;
    uint16_t subSeconds = 0;
    uint16_t accepted = 12, executed = 11, rejected = 1;
    std::array<uint8_t, 3> states{1, 1, 1};
    std::array<uint16_t, 3> sequences{5, 4, 3};
    std::array<uint16_t, 3> opcodes{64, 64, 64};
    // Two bits each in the spare bits: accepted, executed, rejected overflow.
    std::array<uint8_t, 3> overflows{0, 0, 0};
    std::array<uint16_t, 40> adc{};
    // Yields a packet whose data is emptied after it was written and read.
    bool withoutData = false;
};

// The order and widths here are the layout, so a field moved or resized shifts everything after
// it. The payload is 120 bytes: 2 leading, 6 of counters, 15 for the three commands, 1 of flags,
// 80 of adc, 12 and 4 of zeros.
inline std::vector<uint8_t> statusPayload(const Status& s) {
    std::vector<uint8_t> p;
    put(p, 1, 1);
    put(p, 3, 1);
    put(p, s.accepted, 2);
    put(p, s.executed, 2);
    put(p, s.rejected, 2);
    // State, sequence and opcode of one command stay together, 5 bytes for each, rather than one
    // array after the other.
    for (int n = 0; n < 3; ++n) {
        put(p, s.states[n], 1);
        put(p, s.sequences[n], 2);
        put(p, s.opcodes[n], 2);
    }
    // The top bit is always set, and the masks keep a larger value from spilling into its
    // neighbour. Overflows 1, 2, 3 give 0x80 + 0x10 + 0x08 + 0x03 = 0x9B.
    put(p, 0x80u | (s.overflows[0] & 3u) << 4 | (s.overflows[1] & 3u) << 2 | (s.overflows[2] & 3u), 1);
    for (auto count : s.adc)
        put(p, count, 2);
    for (int n = 0; n < 6; ++n)
        put(p, 0, 2);
    put(p, 0, 4);
    return p;
}

inline Shardmill::PacketPointer statusPacket(const Status& s) {
    auto spec = TelemetryWriter::tavoPacketSpec(TelemetryWriter::TavoSampleMission::statusAPID, statusPayload(s));
    spec.sequenceCount = s.sequenceCount;
    spec.seconds = s.seconds;
    spec.subSeconds = s.subSeconds;
    auto packet = record(Shardmill::TavoPacketType::status, TelemetryWriter::tavoPacket(spec));
    // Done last, because the packet has to be written with its full payload before it can be read.
    if (s.withoutData) packet->setData({});
    return packet;
}

// An event message (layout "tavo_evtmsg_hk_frame").
struct EventMessage {
    uint32_t seconds = 1000;
    // Goes into the message body only; the packet's own subseconds keep what tavoPacketSpec gives.
    uint16_t ticks = 25000;
    uint16_t eventId = 1; // EXEC_CMD
    uint16_t parameter1 = 0x0585, parameter2 = 0, parameter3 = 0x01, parameter4 = 0x10;
};

inline Shardmill::PacketPointer eventMessagePacket(const EventMessage& m) {
    std::vector<uint8_t> p;
    put(p, m.seconds, 4);
    put(p, m.ticks, 2);
    put(p, m.eventId, 2);
    put(p, m.parameter1, 2);
    put(p, m.parameter2, 2);
    put(p, m.parameter3, 2);
    put(p, m.parameter4, 2);
    auto spec = TelemetryWriter::tavoPacketSpec(TelemetryWriter::TavoSampleMission::eventMessageAPID, p);
    // The same seconds go into the packet's time as into the message body, so the two agree.
    spec.seconds = m.seconds;
    return record(Shardmill::TavoPacketType::evtmsg, TelemetryWriter::tavoPacket(spec));
}

} // namespace ExtractionFixtures

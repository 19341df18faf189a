#pragma once
// Packets of every record type the packet store keeps, made from the
// telemetry writer's bytes, with the generation time and sequence count a
// test asks for.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace StorePackets {

struct Timing {
    uint32_t seconds = 0;
    uint16_t subSeconds = 0;
    uint16_t sequenceCount = 0;
};

Shardmill::PacketPointer tavo(Shardmill::TavoPacketType type, Timing timing = {});
Shardmill::PacketPointer ruma(Shardmill::RumaPacketType type, Timing timing = {});
Shardmill::PacketPointer qor(Shardmill::QORPacketType type, Timing timing = {});

// A Tavo science data packet of flight software `version` that carries an
// event header (`withHeader`) or a waveform fragment.
Shardmill::PacketPointer tavoScience(Timing timing, int version = 9, bool fetch = false, bool withHeader = true);

// A Tavo science data packet whose metadata names flight software 7, as only
// a document can hold one.
Shardmill::PacketPointer tavoVersion7Science(Timing timing);
// A Tavo science data packet read back from its keyed form: its header is
// not loaded yet.
Shardmill::PacketPointer tavoScienceFromDocument(Timing timing, int version);

// One packet of each of the 36 record types, in the order of the store's
// keys (Tavo, Ruma, Qor, then Qor science-3), all at generation time `timing`.
std::vector<Shardmill::PacketPointer> everyRecordType(Timing timing = {});

// The record type's name, for messages.
inline std::string recordName(const Shardmill::Packet& packet) { return typeid(packet).name(); }

} // namespace StorePackets

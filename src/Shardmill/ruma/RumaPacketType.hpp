#pragma once
// The thirteen kinds of telemetry packet the Ruma instrument sends, each with
// its own APID (the raw value), display texts, start word, expected trailer
// sync word and kind predicates. The stream extractor searches for
// `RumaPacketTypes::startWords()`; the factory and the records map APIDs to
// kinds with it.

#include <array>

#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/PacketTypeTable.hpp"

namespace Shardmill {

enum class RumaPacketType {
    undefined,
    autonomy,
    analogHK,
    evtlog,
    pmlog,
    cmdlog,
    hw,
    sw,
    dump,
    ftable,
    dwell,
    evtmsg,
    adcReg,
    sciData,
};

template <>
struct PacketTypeRows<RumaPacketType> {
    using T = RumaPacketType;
    using C = PacketKind;
    static constexpr const char* logSource = "Shardmill/RumaPacket";
    static constexpr InstrumentType instrument = InstrumentType::ruma;
    static constexpr double subSecondsPerSecond = PacketTimeCode::subSecondsPerSecond;
    // case, APID, short name, description, kind, start word (0x0800 | APID), trailer sync word,
    // name of the record kind
    static constexpr std::array<PacketTypeRow<T>, 14> rows{{
        {T::undefined, -1, "Undefined", "Undefined", C::none, 0, 0x0000, ""},
        {T::autonomy, 0x560, "Autonomy", "RUMA Autonomy packet", C::housekeeping, 0x0D60, 0x0000, "RumaAutonomyPacket"},
        {T::analogHK, 0x561, "Analog HK", "(APID: 0x561) RUMA analog HK pkt", C::housekeeping, 0x0D61, 0x5555, "RumaAnalogHKPacket"},
        {T::evtlog, 0x582, "Event Log", "RUMA event log pkt", C::log, 0x0D82, 0x2222, "RumaEvtlogPacket"},
        {T::pmlog, 0x583, "Postmortem Log", "RUMA postmortem log pkt", C::log, 0x0D83, 0x1111, "RumaPmlogPacket"},
        {T::cmdlog, 0x584, "Command Log", "RUMA command log pkt", C::log, 0x0D84, 0x8888, "RumaCmdlogPacket"},
        {T::hw, 0x585, "Hardware", "(APID: 0x585) RUMA hardware pkt", C::housekeeping, 0x0D85, 0x9999, "RumaHwPacket"},
        {T::sw, 0x586, "Software", "(APID: 0x586) RUMA software pkt", C::housekeeping, 0x0D86, 0xAAAA, "RumaSwPacket"},
        {T::dump, 0x587, "Memory dump", "RUMA memory dump pkt", C::memory, 0x0D87, 0x7777, "RumaDumpPacket"},
        {T::ftable, 0x588, "Flash Table", "RUMA Flash Table pkt", C::memory, 0x0D88, 0x7777, "RumaTablePacket"},
        {T::dwell, 0x589, "Analog Dwell", "RUMA analog dwell pkt", C::memory, 0x0D89, 0x7777, "RumaDwellPacket"},
        {T::evtmsg, 0x58A, "Event Message", "(APID: 0x58A) RUMA event msg pkt", C::log, 0x0D8A, 0x3333, "RumaEvtMsgPacket"},
        {T::adcReg, 0x58C, "ADC Register Dump", "RUMA ADC register dump pkt", C::memory, 0x0D8C, 0x3333, "RumaAdcRegPacket"},
        {T::sciData, 0x590, "Science Transfer", "(APID: 0x590) RUMA science transfer packets", C::science, 0x0D90, 0x3333, "RumaSciDataPacket"},
    }};
};

using RumaPacketTypes = PacketTypeList<RumaPacketType>;

// The sync word the packet trailer must hold.
constexpr uint16_t syncPattern(RumaPacketType type) { return syncWord(type); }

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaPacketType> {
    static constexpr auto entries = Shardmill::packetTypeEnumEntries<Shardmill::RumaPacketType>();
};

static_assert(Shardmill::PacketTypeEnumeration<Shardmill::RumaPacketType>);

#pragma once
// The kinds of telemetry packet a Tavo instrument sends. The raw value is the
// packet's APID, so the kind of a CCSDS packet follows from its primary header.
// The stream extractor's start search takes `TavoPacketType::startWords`, the
// packet records store one case each, and the factory maps an APID to a case.

#include <array>

#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/PacketTypeTable.hpp"

namespace Shardmill {

enum class TavoPacketType {
    undefined,
    status,
    adp,
    evtlog,
    pmlog,
    cmdlog,
    hw,
    sw,
    dump,
    ftable,
    dwell,
    evtmsg,
    catalogList,
    adcReg,
    sciData,
    sciFetch,
    sciCatalog,
};

template <>
struct PacketTypeRows<TavoPacketType> {
    using T = TavoPacketType;
    using C = PacketKind;
    static constexpr const char* logSource = "Shardmill/TAVOPacket";
    static constexpr InstrumentType instrument = InstrumentType::tavo;
    static constexpr double subSecondsPerSecond = PacketTimeCode::subSecondsPerSecond;
    // case, APID, short name, description, kind, start word (0x0800 | APID), trailer sync word,
    // name of the record kind
    static constexpr std::array<PacketTypeRow<T>, 17> rows{{
        {T::undefined, -1, "Undefined", "Undefined", C::none, 0, 0x0000, ""},
        {T::status, 0x580, "Health & Status", "(APID: 0x580) TAVO health and analogHK pkt", C::housekeeping, 0x0D80, 0x5555, "TavoStatusPacket"},
        {T::adp, 0x581, "Accountability Data", "TAVO accountability data pkt", C::housekeeping, 0x0D81, 0x0000, "TavoAdpPacket"},
        {T::evtlog, 0x582, "Event Log", "TAVO event log pkt", C::log, 0x0D82, 0x2222, "TavoEvtlogPacket"},
        {T::pmlog, 0x583, "Postmortem Log", "TAVO postmortem log pkt", C::log, 0x0D83, 0x1111, "TavoPmlogPacket"},
        {T::cmdlog, 0x584, "Command Log", "TAVO command log pkt", C::log, 0x0D84, 0x8888, "TavoCmdlogPacket"},
        {T::hw, 0x585, "Hardware", "(APID: 0x585) TAVO hardware pkt", C::housekeeping, 0x0D85, 0x9999, "TavoHwPacket"},
        {T::sw, 0x586, "Software", "(APID: 0x586) TAVO software pkt", C::housekeeping, 0x0D86, 0xAAAA, "TavoSwPacket"},
        {T::dump, 0x587, "Memory dump", "TAVO memory dump pkt", C::memory, 0x0D87, 0x7777, "TavoDumpPacket"},
        {T::ftable, 0x588, "Flash Table", "TAVO Flash Table pkt", C::memory, 0x0D88, 0x7777, "TavoTablePacket"},
        {T::dwell, 0x589, "Analog Dwell", "TAVO analog dwell pkt", C::memory, 0x0D89, 0x7777, "TavoDwellPacket"},
        {T::evtmsg, 0x58A, "Event Message", "(APID: 0x58A) TAVO event msg pkt", C::log, 0x0D8A, 0x3333, "TavoEvtMsgPacket"},
        {T::catalogList, 0x58B, "Science Summary", "TAVO science summary pkt", C::catalog, 0x0D8B, 0x7777, "TavoCatalogListPacket"},
        {T::adcReg, 0x58C, "ADC Register Dump", "TAVO ADC register dump pkt", C::memory, 0x0D8C, 0x3333, "TavoAdcRegPacket"},
        {T::sciData, 0x590, "Science Transfer", "(APID: 0x590) TAVO science transfer packets", C::science, 0x0D90, 0x3333, "TavoSciDataPacket"},
        {T::sciFetch, 0x591, "Science Fetch", "(APID: 0x591) TAVO science fetch packets", C::science, 0x0D91, 0x3333, "TavoSciFetchPacket"},
        {T::sciCatalog, 0x592, "Science Catalog", "(APID: 0x592) TAVO science catalog packets", C::catalog, 0x0D92, 0x7777, "TavoSciCatalogPacket"},
    }};
};

using TavoPacketTypes = PacketTypeList<TavoPacketType>;

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoPacketType> {
    static constexpr auto entries = Shardmill::packetTypeEnumEntries<Shardmill::TavoPacketType>();
};

static_assert(Shardmill::PacketTypeEnumeration<Shardmill::TavoPacketType>);

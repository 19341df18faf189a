/*
 * Turns a packet type and a CCSDS packet into the matching TAVO record, owned by the caller
 * through the base class. The type alone selects the class, and the packet is handed on unread to
 * that class's constructor. The concrete record headers are included because `make_unique` needs
 * complete types.
 */
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoAdcRegPacket.hpp"
#include "Shardmill/tavo/TavoAdpPacket.hpp"
#include "Shardmill/tavo/TavoCatalogListPacket.hpp"
#include "Shardmill/tavo/TavoCmdlogPacket.hpp"
#include "Shardmill/tavo/TavoDumpPacket.hpp"
#include "Shardmill/tavo/TavoDwellPacket.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoEvtlogPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Shardmill/tavo/TavoPmlogPacket.hpp"
#include "Shardmill/tavo/TavoSciCatalogPacket.hpp"
#include "Shardmill/tavo/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/TavoSciFetchPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Shardmill/tavo/TavoSwPacket.hpp"
#include "Shardmill/tavo/TavoTablePacket.hpp"

namespace Shardmill {

// The caller chooses `type`; it is not compared here with the APID in `ccsds`. An exception from a
// record's constructor passes through to the caller, so failure shows in two ways: an exception
// for a packet the record rejects, and null for a type that has no record.
std::unique_ptr<TAVOPacket> TAVOPacket::record(TavoPacketType type, const CCSDS& ccsds) {
    switch (type) {
    case TavoPacketType::status: return std::make_unique<TavoStatusPacket>(ccsds);
    case TavoPacketType::adp: return std::make_unique<TavoAdpPacket>(ccsds);
    case TavoPacketType::evtlog: return std::make_unique<TavoEvtlogPacket>(ccsds);
    case TavoPacketType::pmlog: return std::make_unique<TavoPmlogPacket>(ccsds);
    case TavoPacketType::cmdlog: return std::make_unique<TavoCmdlogPacket>(ccsds);
    case TavoPacketType::hw: return std::make_unique<TavoHwPacket>(ccsds);
    case TavoPacketType::sw: return std::make_unique<TavoSwPacket>(ccsds);
    case TavoPacketType::dump: return std::make_unique<TavoDumpPacket>(ccsds);
    case TavoPacketType::ftable: return std::make_unique<TavoTablePacket>(ccsds);
    case TavoPacketType::dwell: return std::make_unique<TavoDwellPacket>(ccsds);
    case TavoPacketType::evtmsg: return std::make_unique<TavoEvtMsgPacket>(ccsds);
    case TavoPacketType::catalogList: return std::make_unique<TavoCatalogListPacket>(ccsds);
    case TavoPacketType::adcReg: return std::make_unique<TavoAdcRegPacket>(ccsds);
    case TavoPacketType::sciData: return std::make_unique<TavoSciDataPacket>(ccsds);
    case TavoPacketType::sciFetch: return std::make_unique<TavoSciFetchPacket>(ccsds);
    case TavoPacketType::sciCatalog: return std::make_unique<TavoSciCatalogPacket>(ccsds);
    // Listed by name instead of using a default, so a compiler that warns about unhandled
    // enumerators can point out a new type that lacks its case.
    case TavoPacketType::undefined: break;
    }
    // Callers must test for null before using the record.
    return nullptr;
}

} // namespace Shardmill

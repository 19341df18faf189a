/*
 * Keeps one table row of functions, texts and constants for each instrument, so that code handling
 * several packet families can look up what differs instead of branching on the family. The small
 * functions ahead of the table give the families' own type lists, records and channels common
 * signatures, which lets a row store them as plain pointers. A packet's path runs from instrument
 * to row, then from APID to kind name and record. The name lookup has to come first, because the
 * record makers dereference the APID's type without testing it.
 */
#include "Shardmill/packet/InstrumentProfile.hpp"

#include <array>

#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorHrdPacket.hpp"
#include "Shardmill/qor/QorSci2HkPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "Shardmill/qor/QorScience3Packet.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaAdcChannel.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoAdcChannel.hpp"

namespace Shardmill {

namespace {

// The result is typed as the base so that each branch of a record switch yields the same pointer
// type. Record needs a constructor from CCSDS, and whatever that throws reaches the caller.
template <typename Record>
std::shared_ptr<Packet> make(const CCSDS& ccsds) {
    return std::make_shared<Record>(ccsds);
}

// The kind an APID names in a family whose type numbers are the APIDs.
template <typename E>
std::optional<std::string_view> kindName(int64_t apid) {
    const auto type = PacketTypeList<E>::fromAPID(apid);
    // An APID without a type and the type `undefined` both give no name, so a name from here also
    // means that the family's record maker may be called with this APID.
    if (!type || *type == E::undefined) return std::nullopt;
    return shortName(*type);
}

template <typename E>
const std::vector<uint16_t>& startWordsOf() {
    return PacketTypeList<E>::startWords();
}

// Searches the channels of family E alone and wraps a hit in the type shared by the families; a
// raw value that E does not have gives none.
template <typename E>
std::optional<InstrumentAdcChannel> channel(int64_t rawValue) {
    if (auto found = AdcChannels::fromRawValue<E>(rawValue)) return InstrumentAdcChannel(*found);
    return std::nullopt;
}

template <typename E>
std::optional<InstrumentAdcChannel> channelNamed(std::string_view mnemonic) {
    if (auto found = AdcChannels::fromMnemonic<E>(mnemonic)) return InstrumentAdcChannel(*found);
    return std::nullopt;
}

// Needs an APID that has a type, as a name from kindName shows; the choice of the concrete record
// is left to the family.
std::shared_ptr<Packet> tavoRecord(int64_t apid, const CCSDS& ccsds) {
    return TAVOPacket::record(*TavoPacketTypes::fromAPID(apid), ccsds);
}

std::shared_ptr<Packet> rumaRecord(int64_t apid, const CCSDS& ccsds) {
    // Same precondition as tavoRecord. The switch has no default, so a compiler that checks enum
    // switches can point out a new type without a branch; `undefined` leaves the switch and gives
    // null.
    switch (*RumaPacketTypes::fromAPID(apid)) {
    case RumaPacketType::autonomy: return make<RumaAutonomyPacket>(ccsds);
    case RumaPacketType::analogHK: return make<RumaAnalogHKPacket>(ccsds);
    case RumaPacketType::evtlog: return make<RumaEvtlogPacket>(ccsds);
    case RumaPacketType::pmlog: return make<RumaPmlogPacket>(ccsds);
    case RumaPacketType::cmdlog: return make<RumaCmdlogPacket>(ccsds);
    case RumaPacketType::hw: return make<RumaHwPacket>(ccsds);
    case RumaPacketType::sw: return make<RumaSwPacket>(ccsds);
    case RumaPacketType::dump: return make<RumaDumpPacket>(ccsds);
    case RumaPacketType::ftable: return make<RumaTablePacket>(ccsds);
    case RumaPacketType::dwell: return make<RumaDwellPacket>(ccsds);
    case RumaPacketType::evtmsg: return make<RumaEvtMsgPacket>(ccsds);
    case RumaPacketType::adcReg: return make<RumaAdcRegPacket>(ccsds);
    case RumaPacketType::sciData: return make<RumaSciDataPacket>(ccsds);
    case RumaPacketType::undefined: break;
    }
    return nullptr;
}

// Qor packets carry the instrument prefix 27 in APID bits 6 to 10; the type
// number is the low 6 bits. Only some types have records.
bool qorOwns(int64_t apid) { return (apid & 0x7C0) == 0x6C0; }

// Looks at the low 6 bits alone: 0x6C5 and 0x005 both ask for type 5. The prefix has to be tested
// with qorOwns first, or another family's APID could receive a Qor name.
std::optional<std::string_view> qorKindName(int64_t apid) {
    const auto type = QORPacketTypes::fromRawValue(apid & 0x3F);
    if (!type) return std::nullopt;
    return shortName(*type);
}

// Needs an APID that qorKindName can name. A name does not promise a record here: types without a
// branch give null, so the caller has to test the result.
std::shared_ptr<Packet> qorRecord(int64_t apid, const CCSDS& ccsds) {
    switch (*QORPacketTypes::fromRawValue(apid & 0x3F)) {
    case QORPacketType::science: return make<QorSciencePacket>(ccsds);
    case QORPacketType::hk: return make<QorHkPacket>(ccsds);
    case QORPacketType::hrd: return make<QorHrdPacket>(ccsds);
    case QORPacketType::science2: return make<QorScience2Packet>(ccsds);
    case QORPacketType::science3: return make<QorScience3Packet>(ccsds);
    case QORPacketType::sci2hk: return make<QorSci2HkPacket>(ccsds);
    default: return nullptr;
    }
}

// In the order of the instrument's raw values (tavo, qor, ruma, hek, unknown).
constexpr std::array<InstrumentProfile, 5> profiles{{
    {InstrumentType::tavo, tavoRecord, nullptr, kindName<TavoPacketType>, "Tavo packet APID {} is undefined!", "",
     true, startWordsOf<TavoPacketType>, PacketTimeCode::subSecondsPerSecond, channel<TavoAdcChannel>,
     channelNamed<TavoAdcChannel>, "Health & Status", "Event Message"},
    {InstrumentType::qor, qorRecord, qorOwns, qorKindName, "QOR packet APID {} is undefined!", "", false, nullptr,
     1000.0, nullptr, nullptr, "HK", "HK"},
    {InstrumentType::ruma, rumaRecord, nullptr, kindName<RumaPacketType>, "RUMA packet APID {:04X} is undefined!",
     "", true, startWordsOf<RumaPacketType>, PacketTimeCode::subSecondsPerSecond, channel<RumaAdcChannel>,
     channelNamed<RumaAdcChannel>, "Analog HK", "Event Message"},
    // HEK has no packets yet; its stream is searched for the Tavo start words.
    {InstrumentType::hek, nullptr, nullptr, nullptr, "", "HEK not implemented yet", false,
     startWordsOf<TavoPacketType>, PacketTimeCode::subSecondsPerSecond, nullptr, nullptr, std::nullopt,
     std::nullopt},
    {InstrumentType::unknown, nullptr, nullptr, nullptr, "", "Undefined instrument", false, nullptr,
     PacketTimeCode::subSecondsPerSecond, nullptr, nullptr, std::nullopt, std::nullopt},
}};

} // namespace

// Every packet's record is made through its instrument's row: found by position.
static_assert([] {
    // Compiling stops when a row is out of place: with qor and ruma swapped, raw value 2 would
    // stand at index 1. The loop checks rows only, so an enum value that has no row passes
    // unnoticed and gets the last row at run time.
    for (size_t i = 0; i < profiles.size(); ++i)
        if (static_cast<size_t>(profiles[i].instrument) != i) return false;
    return true;
}());

// A value outside the table, also a negative one, which the cast turns into a huge index, gets the
// last row; `unknown` must therefore stay last. The reference stays valid for the whole program.
// Rows hold null pointers where an instrument lacks a function, such as the channel lookups of
// qor, so test a pointer before calling it.
const InstrumentProfile& instrumentProfile(InstrumentType instrument) {
    const auto index = static_cast<size_t>(instrument);
    return index < profiles.size() ? profiles[index] : profiles.back();
}

} // namespace Shardmill

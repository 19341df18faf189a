#include "Shardmill/profile/InstrumentProfile.hpp"

#include <array>

#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"
#include "Shardmill/packet/PacketBytes.hpp"
#include "Shardmill/qor/QorRecordKinds.hpp"
#include "Shardmill/ruma/RumaAdcChannel.hpp"
#include "Shardmill/ruma/RumaRecordKinds.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoAdcChannel.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"

namespace Shardmill {

namespace {

// The record and its bytes in one heap block: its data field is at most the packet's.
template <typename Record>
std::shared_ptr<Packet> make(const CCSDS& ccsds) {
    return PacketBytes::makeRecord<Record>(ccsds.data().size(), ccsds);
}

// The kind an APID names in a family whose type numbers are the APIDs.
template <typename E>
std::optional<std::string_view> kindName(int64_t apid) {
    const auto type = PacketTypeList<E>::fromAPID(apid);
    if (!type || *type == E::undefined) return std::nullopt;
    return shortName(*type);
}

template <typename E>
const std::vector<uint16_t>& startWordsOf() {
    return PacketTypeList<E>::startWords();
}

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

// The maker of the record class of `type` in a family's list; null for a type without one.
template <typename Kinds>
RecordMaker makerOf(typename Kinds::Type type) {
    return Kinds::template with<RecordMaker>(type, []<typename Record>() { return &make<Record>; });
}

// The maker of the kind an APID names in a family whose type numbers are the APIDs.
template <typename Kinds>
RecordMaker makerByAPID(int64_t apid) {
    const auto type = PacketTypeList<typename Kinds::Type>::fromAPID(apid);
    return type ? makerOf<Kinds>(*type) : nullptr;
}

std::shared_ptr<Packet> tavoRecord(int64_t apid, const CCSDS& ccsds) {
    return makerByAPID<TavoRecordKinds>(apid)(ccsds);
}

std::shared_ptr<Packet> rumaRecord(int64_t apid, const CCSDS& ccsds) {
    return makerByAPID<RumaRecordKinds>(apid)(ccsds);
}

// Qor packets carry the instrument prefix 27 in APID bits 6 to 10; the type
// number is the low 6 bits. Only some types have records.
bool qorOwns(int64_t apid) { return (apid & 0x7C0) == 0x6C0; }

std::optional<std::string_view> qorKindName(int64_t apid) {
    const auto type = QORPacketTypes::fromRawValue(apid & 0x3F);
    if (!type) return std::nullopt;
    return shortName(*type);
}

RecordMaker qorMaker(int64_t apid) {
    // Memory read-out packets are not read from streams.
    const auto type = qorOwns(apid) ? QORPacketTypes::fromRawValue(apid & 0x3F) : std::nullopt;
    return type && *type != QORPacketType::mro ? makerOf<QorRecordKinds>(*type) : nullptr;
}

std::shared_ptr<Packet> qorRecord(int64_t apid, const CCSDS& ccsds) {
    const auto maker = qorMaker(apid);
    return maker ? maker(ccsds) : nullptr;
}

// In the order of the instrument's raw values (tavo, qor, ruma, hek, unknown).
constexpr std::array<InstrumentProfile, 5> profiles{{
    {InstrumentType::tavo, tavoRecord, makerByAPID<TavoRecordKinds>, nullptr, kindName<TavoPacketType>, "Tavo packet APID {} is undefined!", "",
     true, startWordsOf<TavoPacketType>, subSecondsPerSecond(TavoPacketType::undefined), channel<TavoAdcChannel>,
     channelNamed<TavoAdcChannel>, "Health & Status", "Event Message"},
    {InstrumentType::qor, qorRecord, qorMaker, qorOwns, qorKindName, "QOR packet APID {} is undefined!", "", false, nullptr,
     subSecondsPerSecond(QORPacketType::undefined), nullptr, nullptr, "HK", "HK"},
    {InstrumentType::ruma, rumaRecord, makerByAPID<RumaRecordKinds>, nullptr, kindName<RumaPacketType>, "RUMA packet APID {:04X} is undefined!",
     "", true, startWordsOf<RumaPacketType>, subSecondsPerSecond(RumaPacketType::undefined), channel<RumaAdcChannel>,
     channelNamed<RumaAdcChannel>, "Analog HK", "Event Message"},
    // HEK has no packets yet; its stream is searched for the Tavo start words.
    {InstrumentType::hek, nullptr, nullptr, nullptr, nullptr, "", "HEK not implemented yet", false,
     startWordsOf<TavoPacketType>, PacketTimeCode::subSecondsPerSecond, nullptr, nullptr, std::nullopt,
     std::nullopt},
    {InstrumentType::unknown, nullptr, nullptr, nullptr, nullptr, "", "Undefined instrument", false, nullptr,
     PacketTimeCode::subSecondsPerSecond, nullptr, nullptr, std::nullopt, std::nullopt},
}};

} // namespace

// Every packet's record is made through its instrument's row: found by position.
static_assert([] {
    for (size_t i = 0; i < profiles.size(); ++i)
        if (static_cast<size_t>(profiles[i].instrument) != i) return false;
    return true;
}());

const InstrumentProfile& instrumentProfile(InstrumentType instrument) {
    const auto index = static_cast<size_t>(instrument);
    return index < profiles.size() ? profiles[index] : profiles.back();
}

} // namespace Shardmill

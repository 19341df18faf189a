/*
 * Answers fixed questions about an instrument family from values written into the code. A family
 * that a lookup does not cover gets an empty result, not an error, so callers must handle that
 * case. Coverage differs: `qor` has an identifier and a place in the packet list, but no first
 * packet types and no label.
 */
#include "PacketHandler/time/InstrumentIdentity.hpp"

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace PacketHandler {

using Shardmill::InstrumentType;

std::optional<Support::UUID> defaultInstrumentUUID(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo: return Instruments::BuiltInIdentifier::tavo();
    case InstrumentType::qor: return Instruments::BuiltInIdentifier::qor();
    case InstrumentType::ruma: return Instruments::BuiltInIdentifier::ruma();
    case InstrumentType::hek:
    case InstrumentType::unknown: break;
    }
    return std::nullopt;
}

// Both enumerations convert to the common PacketType, and the result keeps the order written here.
std::vector<Shardmill::PacketType> firstPacketTypes(InstrumentType instrument) {
    using T = Shardmill::TavoPacketType;
    using R = Shardmill::RumaPacketType;
    if (instrument == InstrumentType::tavo)
        return {T::hw, T::sw, T::status, T::adp, T::sciData, T::sciFetch, T::sciCatalog};
    if (instrument == InstrumentType::ruma) return {R::hw, R::sw, R::analogHK, R::autonomy, R::sciData};
    return {};
}

std::optional<std::string_view> aidLabel(InstrumentType instrument) {
    if (instrument == InstrumentType::tavo || instrument == InstrumentType::ruma) return "AID";
    return std::nullopt;
}

const std::vector<InstrumentType>& packetInstruments() {
    // Built once, on the first call, so the returned reference stays valid until the program
    // exits.
    static const std::vector<InstrumentType> instruments{InstrumentType::qor, InstrumentType::tavo,
                                                         InstrumentType::ruma};
    return instruments;
}

} // namespace PacketHandler

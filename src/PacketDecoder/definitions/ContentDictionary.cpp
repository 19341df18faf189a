/*
 * Gathers the item lists of an instrument's packet types into one dictionary. A dictionary
 * function settles the definition directory and the type dictionary once, then gather calls
 * packetItems for the listed packet types in parallel. That call uses frameBinding to pick the
 * definition file and entry point and hands them to FrameLookup, which delivers the items. The
 * type dictionary is shared by the parallel reads and must not change while they run.
 */
#include "PacketDecoder/definitions/ContentDictionary.hpp"

#include <tbb/parallel_for.h>

#include "PacketDecoder/decoding/FrameLookup.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderInfo.hpp"

namespace PacketDecoder {

using Shardmill::InstrumentType;
using Shardmill::RumaPacketType;

// Pairs a packet type with a definition file and the entry point of its frame; several types share
// one file and differ only in entry point. No value means the type has no frame to look up, as for
// sciData.
std::optional<std::pair<RumaXML, RumaXMLEntryPoint>> frameBinding(RumaPacketType type) {
    using E = RumaXMLEntryPoint;
    switch (type) {
    case RumaPacketType::undefined:
    case RumaPacketType::sciData: return std::nullopt;
    case RumaPacketType::autonomy: return std::pair{RumaXML::telemetryPackets, E::autonomyEntryPoint};
    case RumaPacketType::analogHK: return std::pair{RumaXML::hkPackets, E::analogHkEntryPoint};
    case RumaPacketType::evtlog: return std::pair{RumaXML::telemetryLogPackets, E::eventLogEntryPoint};
    case RumaPacketType::pmlog: return std::pair{RumaXML::telemetryLogPackets, E::postMortemLogEntryPoint};
    case RumaPacketType::cmdlog: return std::pair{RumaXML::telemetryLogPackets, E::commandLogEntryPoint};
    case RumaPacketType::hw: return std::pair{RumaXML::hwPackets, E::hwEntryPoint};
    case RumaPacketType::sw: return std::pair{RumaXML::swPackets, E::swEntryPoint};
    case RumaPacketType::dump: return std::pair{RumaXML::telemetryPackets, E::dumpEntryPoint};
    case RumaPacketType::ftable: return std::pair{RumaXML::telemetryPackets, E::ftableEntryPoint};
    case RumaPacketType::dwell: return std::pair{RumaXML::telemetryPackets, E::dwellEntryPoint};
    case RumaPacketType::evtmsg: return std::pair{RumaXML::telemetryLogPackets, E::eventMessageEntryPoint};
    case RumaPacketType::adcReg: return std::pair{RumaXML::sciencePackets, E::adcRegisterEntryPoint};
    }
    // Reached only by a value that is not an enumerator, which is treated like an unbound type.
    return std::nullopt;
}

PacketItems packetItems(RumaPacketType type, const DefinitionDirectory& assets, const PacketItemTypes& types,
                        std::stop_token stop) {
    const auto binding = frameBinding(type);
    // An unbound type is not an error: it yields an empty list without a call to FrameLookup.
    if (!binding) return {};
    return FrameLookup::packetItems(binding->first, binding->second, assets, types, stop);
}

std::optional<std::pair<TavoXML, TavoXMLEntryPoint>> frameBinding(Shardmill::TavoPacketType type,
                                                                  Shardmill::TavoFSW fsw) {
    using E = TavoXMLEntryPoint;
    using T = Shardmill::TavoPacketType;
    switch (type) {
    case T::undefined:
    case T::sciData: return std::nullopt;
    case T::status: return std::pair{TavoXML::statusPackets, E::statusEntryPoint};
    case T::adp: return std::pair{TavoXML::sciencePackets, E::metaHKEntryPoint};
    case T::evtlog: return std::pair{TavoXML::telemetryLogPackets, E::eventLogEntryPoint};
    case T::pmlog: return std::pair{TavoXML::telemetryLogPackets, E::postMortemLogEntryPoint};
    case T::cmdlog: return std::pair{TavoXML::telemetryLogPackets, E::commandLogEntryPoint};
    case T::hw: return std::pair{TavoXML::hwPackets, E::hwEntryPoint};
    case T::sw: return std::pair{TavoXML::swPackets, E::swEntryPoint};
    case T::dump: return std::pair{TavoXML::telemetryPackets, E::dumpEntryPoint};
    case T::ftable: return std::pair{TavoXML::telemetryPackets, E::tableEntryPoint};
    case T::dwell: return std::pair{TavoXML::telemetryPackets, E::dwellEntryPoint};
    case T::evtmsg: return std::pair{TavoXML::telemetryLogPackets, E::eventMessageEntryPoint};
    case T::catalogList: return std::pair{TavoXML::sciencePackets, E::catalogListEntryPoint};
    case T::adcReg: return std::pair{TavoXML::sciencePackets, E::adcRegisterEntryPoint};
    case T::sciFetch: return std::pair{TavoXML::sciencePackets, E::scienceFetchEntryPoint};
    // The one case that depends on fsw: versions below version6 have no binding, so packetItems
    // gives an empty list for them.
    case T::sciCatalog:
        if (fsw < Shardmill::TavoFSW::version6) return std::nullopt;
        if (fsw < Shardmill::TavoFSW::version8)
            return std::pair{TavoXML::sciencePackets, E::catalogHeaderFSW8EntryPoint};
        return std::pair{TavoXML::sciencePackets, E::catalogHeaderEntryPoint};
    }
    return std::nullopt;
}

PacketItems packetItems(Shardmill::TavoPacketType type, Shardmill::TavoFSW fsw, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop) {
    const auto binding = frameBinding(type, fsw);
    if (!binding) return {};
    return FrameLookup::packetItems(binding->first, binding->second, assets, types, stop);
}

namespace detail {

// Reads every packet type's list in parallel; the first failure fails all.
template <typename PacketTypeEnum, typename Read>
ContentDictionary gather(const std::vector<PacketTypeEnum>& allTypes, Read read) {
    // Sized up front so that each task writes only its own slot and needs no lock; read itself
    // must be callable from several threads at once.
    std::vector<PacketItems> lists(allTypes.size());
    try {
        tbb::parallel_for(size_t(0), allTypes.size(), [&](size_t i) { lists[i] = read(allTypes[i]); });
    } catch (...) {
        // TBB rethrows a task's exception on the calling thread and cancels work not yet started,
        // so no partly filled dictionary is returned.
        throw PacketDecoderError::from(std::current_exception());
    }
    ContentDictionary dictionary;
    // Filled after the parallel part, on one thread; lists[i] belongs to allTypes[i].
    for (size_t i = 0; i < allTypes.size(); ++i) dictionary.assign(allTypes[i], std::move(lists[i]));
    return dictionary;
}

} // namespace detail

ContentDictionary rumaContentDictionary(const DefinitionDirectory& assets,
                                        const std::optional<PacketItemTypes>& types) {
    const std::filesystem::path directory = assets ? *assets : PacketDecoderInfo::xmlDirectory(InstrumentType::ruma);
    // The type files are read here only when the caller passes no dictionary, and then once for
    // all packet types. A copy of the caller's dictionary keeps its revision, so it still counts
    // as the same contents.
    const PacketItemTypes itemTypes = types ? *types : PacketItemTypeReader::extractTypes(InstrumentType::ruma, directory);
    return detail::gather(Shardmill::RumaPacketTypes::allTypes(), [&](RumaPacketType type) {
        return packetItems(type, directory, itemTypes);
    });
}

ContentDictionary tavoContentDictionary(Shardmill::TavoFSW fsw, const DefinitionDirectory& assets,
                                        const std::optional<PacketItemTypes>& types) {
    // Unlike for ruma, the default directory also depends on fsw, through xmlFolderName; a given
    // assets directory is used as it is, whatever the fsw.
    const std::filesystem::path directory =
        assets ? *assets : PacketDecoderInfo::xmlDirectory(InstrumentType::tavo, Shardmill::xmlFolderName(fsw));
    const PacketItemTypes itemTypes = types ? *types : PacketItemTypeReader::extractTypes(InstrumentType::tavo, directory);
    // The lambda captures locals by reference, which holds because gather returns only after its
    // tasks have finished.
    return detail::gather(Shardmill::TavoPacketTypes::allTypes(), [&](Shardmill::TavoPacketType type) {
        return packetItems(type, fsw, directory, itemTypes);
    });
}

} // namespace PacketDecoder

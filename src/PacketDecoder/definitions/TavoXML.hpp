#pragma once
// The Tavo definition files and the frames (entry points) each defines. A
// file's raw value is its base name, an entry point's raw value the name of its
// frame definition. Every entry point is defined by exactly one file; the
// catalog header has two frames, the second named for flight software 8.

#include <array>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace PacketDecoder {

enum class TavoXMLEntryPoint {
    adcRegisterEntryPoint, metaHKEntryPoint, catalogListEntryPoint, commandLogEntryPoint, dumpEntryPoint,
    dwellEntryPoint, eventLogEntryPoint, eventMessageEntryPoint, hwEntryPoint, swEntryPoint,
    postMortemLogEntryPoint, catalogHeaderEntryPoint, catalogHeaderFSW8EntryPoint, scienceFetchEntryPoint,
    statusEntryPoint, tableEntryPoint,
};

enum class TavoXML { sciencePackets, telemetryPackets, telemetryLogPackets, hwPackets, swPackets, statusPackets };

// The entry points the file defines, in their fixed order.
const std::vector<TavoXMLEntryPoint>& entryPoints(TavoXML file);
// The file that defines the entry point.
TavoXML xml(TavoXMLEntryPoint entryPoint);

} // namespace PacketDecoder

template <>
struct Support::EnumTable<PacketDecoder::TavoXMLEntryPoint> {
    using E = PacketDecoder::TavoXMLEntryPoint;
    static constexpr std::array<EnumEntry<E, std::string_view>, 16> entries{{
        {E::adcRegisterEntryPoint, "tavo_adcreg_hk_frame", "adcRegisterEntryPoint"},
        {E::metaHKEntryPoint, "tavo_meta_hk_frame", "metaHKEntryPoint"},
        {E::catalogListEntryPoint, "tavo_catlist_hk_frame", "catalogListEntryPoint"},
        {E::commandLogEntryPoint, "tavo_cmdlog_hk_frame", "commandLogEntryPoint"},
        {E::dumpEntryPoint, "tavo_dump_hk_frame", "dumpEntryPoint"},
        {E::dwellEntryPoint, "tavo_dwell_hk_frame", "dwellEntryPoint"},
        {E::eventLogEntryPoint, "tavo_evtlog_hk_frame", "eventLogEntryPoint"},
        {E::eventMessageEntryPoint, "tavo_evtmsg_hk_frame", "eventMessageEntryPoint"},
        {E::hwEntryPoint, "tavo_hw_hk_frame", "hwEntryPoint"},
        {E::swEntryPoint, "tavo_sw_hk_frame", "swEntryPoint"},
        {E::postMortemLogEntryPoint, "tavo_pmlog_hk_frame", "postMortemLogEntryPoint"},
        {E::catalogHeaderEntryPoint, "tavo_catalog_hdr_hk_frame", "catalogHeaderEntryPoint"},
        {E::catalogHeaderFSW8EntryPoint, "catalogHdr", "catalogHeaderFSW8EntryPoint"},
        {E::scienceFetchEntryPoint, "tavo_scifetch_hk_frame", "scienceFetchEntryPoint"},
        {E::statusEntryPoint, "tavo_stat_hk_frame", "statusEntryPoint"},
        {E::tableEntryPoint, "tavo_ftable_hk_frame", "tableEntryPoint"},
    }};
};

template <>
struct Support::EnumTable<PacketDecoder::TavoXML> {
    using E = PacketDecoder::TavoXML;
    static constexpr std::array<EnumEntry<E, std::string_view>, 6> entries{{
        {E::sciencePackets, "tavo_scipkts", "sciencePackets"},
        {E::telemetryPackets, "tavo_tlm", "telemetryPackets"},
        {E::telemetryLogPackets, "tavo_tlm_logs", "telemetryLogPackets"},
        {E::hwPackets, "tavo_hwpkt", "hwPackets"},
        {E::swPackets, "tavo_swpkt", "swPackets"},
        {E::statusPackets, "tavo_statuspkt", "statusPackets"},
    }};
};

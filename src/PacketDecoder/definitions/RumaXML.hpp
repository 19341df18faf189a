#pragma once
// The Ruma definition files and the frames (entry points) each defines. A
// file's raw value is its base name, an entry point's raw value the name of its
// frame definition. Every entry point is defined by exactly one file.

#include <array>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace PacketDecoder {

enum class RumaXMLEntryPoint {
    adcRegisterEntryPoint, commandLogEntryPoint, dumpEntryPoint, dwellEntryPoint, eventLogEntryPoint,
    eventMessageEntryPoint, hwEntryPoint, swEntryPoint, postMortemLogEntryPoint, analogHkEntryPoint,
    autonomyEntryPoint, ftableEntryPoint, scienceEntryPoint,
};

enum class RumaXML { sciencePackets, telemetryPackets, telemetryLogPackets, hwPackets, swPackets, hkPackets };

// The entry points the file defines, in their fixed order.
const std::vector<RumaXMLEntryPoint>& entryPoints(RumaXML file);
// The file that defines the entry point.
RumaXML xml(RumaXMLEntryPoint entryPoint);

} // namespace PacketDecoder

template <>
struct Support::EnumTable<PacketDecoder::RumaXMLEntryPoint> {
    using E = PacketDecoder::RumaXMLEntryPoint;
    static constexpr std::array<EnumEntry<E, std::string_view>, 13> entries{{
        {E::adcRegisterEntryPoint, "rma_adcreg_hk_frame", "adcRegisterEntryPoint"},
        {E::commandLogEntryPoint, "RMA_cmdlog_hk_frame", "commandLogEntryPoint"},
        {E::dumpEntryPoint, "RMA_dump_hk_frame", "dumpEntryPoint"},
        {E::dwellEntryPoint, "RMA_dwell_hk_frame", "dwellEntryPoint"},
        {E::eventLogEntryPoint, "RMA_evtlog_hk_frame", "eventLogEntryPoint"},
        {E::eventMessageEntryPoint, "RMA_evtmsg_hk_frame", "eventMessageEntryPoint"},
        {E::hwEntryPoint, "RMA_hw_hk_frame", "hwEntryPoint"},
        {E::swEntryPoint, "RMA_sw_hk_frame", "swEntryPoint"},
        {E::postMortemLogEntryPoint, "RMA_pmlog_hk_frame", "postMortemLogEntryPoint"},
        {E::analogHkEntryPoint, "RMA_ana_hk_frame", "analogHkEntryPoint"},
        {E::autonomyEntryPoint, "RMA_auto_hk_frame", "autonomyEntryPoint"},
        {E::ftableEntryPoint, "RMA_ftable_hk_frame", "ftableEntryPoint"},
        {E::scienceEntryPoint, "scienceEntryPoint", "scienceEntryPoint"},
    }};
};

template <>
struct Support::EnumTable<PacketDecoder::RumaXML> {
    using E = PacketDecoder::RumaXML;
    static constexpr std::array<EnumEntry<E, std::string_view>, 6> entries{{
        {E::sciencePackets, "ruma_scipkts", "sciencePackets"},
        {E::telemetryPackets, "ruma_tlm", "telemetryPackets"},
        {E::telemetryLogPackets, "ruma_tlm_logs", "telemetryLogPackets"},
        {E::hwPackets, "ruma_hwpkt", "hwPackets"},
        {E::swPackets, "ruma_swpkt", "swPackets"},
        {E::hkPackets, "ruma_anapkt", "hkPackets"},
    }};
};

/*
 * Maps an instrument to fixed definition names with plain switches that open no file; a missing
 * folder name comes back as nullopt, a missing file name as an empty string, so callers must test
 * the two differently.
 */
#include "PacketDecoder/definitions/InstrumentType+XML.hpp"

namespace PacketDecoder {

using Shardmill::InstrumentType;

std::optional<std::string> packetXMLFolder(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo: return "TAVO Packet XMLs";
    case InstrumentType::ruma: return "RUMA Packet XMLs";
    default: return std::nullopt;
    }
}

std::string typesFileName(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo: return "tavo_types";
    case InstrumentType::ruma: return "ruma_types";
    // Hek gets a name here although packetXMLFolder gives it no folder.
    case InstrumentType::hek: return "hek_types";
    default: return {};
    }
}

std::string conversionFileName(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo: return "tavo_conv";
    case InstrumentType::ruma: return "ana_conv";
    default: return {};
    }
}

} // namespace PacketDecoder

#pragma once
// The per-instrument names of the definition files: the instrument's folder,
// its item-type file and its converter file.

#include <optional>
#include <string>

#include "Shardmill/base/InstrumentType.hpp"

namespace PacketDecoder {

// "TAVO Packet XMLs", "RUMA Packet XMLs"; none for the others.
std::optional<std::string> packetXMLFolder(Shardmill::InstrumentType instrument);
// "tavo_types", "ruma_types", "hek_types"; empty for qor and unknown.
std::string typesFileName(Shardmill::InstrumentType instrument);
// "tavo_conv", "ana_conv"; empty for the others.
std::string conversionFileName(Shardmill::InstrumentType instrument);

} // namespace PacketDecoder

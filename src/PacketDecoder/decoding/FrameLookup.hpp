#pragma once
// Turns a (definition file, entry point) pair into the ordered item list of
// the frame: the file must list the entry point, the file is loaded from the
// definition directory and the frame is read from it. Without a directory, or
// without the file, the list is empty (a missing file is logged). Nothing is
// cached: every call reads and parses its file again.

#include <stop_token>
#include <string>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "PacketDecoder/definitions/RumaXML.hpp"
#include "PacketDecoder/definitions/TavoXML.hpp"

namespace PacketDecoder::FrameLookup {

// Loads a Ruma or Tavo definition file; none without a directory or file, and
// `extractionError` "Failed to read content of XML <path>" when unreadable.
std::optional<DefinitionDocument> getXML(Shardmill::InstrumentType instrument, const std::string& name,
                                         const DefinitionDirectory& assets);

// The frame's items by file and frame name; a failure while reading the frame
// is converted to a `PacketDecoderError` and no partial list is returned.
PacketItems packetItems(Shardmill::InstrumentType instrument, const std::string& xmlName,
                        const std::string& frameName, const DefinitionDirectory& assets, const PacketItemTypes& types,
                        std::stop_token stop = {});

// The frame of an entry point; `packetXMLError` "XML <file> does not contain
// entry point <entry point>" when the file does not list it.
PacketItems packetItems(RumaXML xml, RumaXMLEntryPoint entryPoint, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop = {});
PacketItems packetItems(TavoXML xml, TavoXMLEntryPoint entryPoint, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop = {});

} // namespace PacketDecoder::FrameLookup

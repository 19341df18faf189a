#pragma once
// The decoder's own identity and the places of its definition files.
//
// The definitions ship in the resources folder "PacketDecoder" (standing in
// for the decoder's resource bundle): one folder per instrument ("TAVO Packet
// XMLs", "RUMA Packet XMLs"), in it one folder per release of the definitions
// named after a flight-software version ("FSW 6" ... "FSW 9"). Instrument
// teams replace them by pointing CORVALE_RESOURCES at their own resources.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Shardmill/base/InstrumentType.hpp"

namespace PacketDecoder::PacketDecoderInfo {

// Name, version and build from the folder's "Info.plist" (empty when missing).
const std::string& name();
const std::string& version();
const std::string& build();

// The decoder's resources folder; throws `urlResourceError` "unable to find
// bundle named PacketDecoder_PacketDecoder" when it is missing.
std::filesystem::path bundleDirectory();

// The instrument's definitions folder, whether or not it exists; none for
// instruments without definitions.
std::optional<std::filesystem::path> xmlResourcesDirectory(Shardmill::InstrumentType instrument);

// The definition directory of an instrument and the folder name of a flight-
// software version ("FSW 6" ...). An instrument without definitions, or a
// missing folder, throws `urlResourceError` with "Instrument <name> does not
// provide XML definitions" or "Directory <folder> does not exist in bundle for
// instrument <name>".
std::filesystem::path xmlDirectory(Shardmill::InstrumentType instrument, std::string_view fswFolderName);
// The instrument's newest definitions, the "FSW 9" folder.
std::filesystem::path xmlDirectory(Shardmill::InstrumentType instrument);

} // namespace PacketDecoder::PacketDecoderInfo

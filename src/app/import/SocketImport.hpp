#pragma once
// The settings side of importing a live packet stream from a network socket
// into a new project: the import window opens with the choices stored last
// time, the socket as source and the stored socket, and whatever way it
// ends, the choices it ends with (the socket among them) are stored again
// before the project is made. The file import's data source, bookmark and
// meta kernel settings are left as they are.

#include <optional>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "app/import/PacketFileImport.hpp"

namespace Corvale {

class PreferenceManager;

namespace SocketImport {

// The stored choices with the socket as source, the stored socket (none
// when never chosen) and the stored on-site flag, which chooses the address
// the import connects to; no data source, bookmark or meta kernel.
PacketHandler::PacketImportSetup importSetup(const PreferenceManager& preferences);

// Stores the set-up's choices and socket, then makes the project from the
// results with the flight SPICE set-up of the stored meta kernel. No results
// give no project; a failure to make the project is the outcome's error.
PacketFileImportOutcome finish(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup,
                               const std::optional<PacketHandler::PacketImportViewModel::Result>& result);

} // namespace SocketImport
} // namespace Corvale

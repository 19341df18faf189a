#pragma once
// The settings side of importing a telemetry file into a new project: the
// import window opens with the choices stored last time, and whatever way it
// ends, the choices it ends with are stored again before the project is made,
// so that the next import starts from them. The file import sheet of the
// desktop application (src/app/ui) is built on these.

#include <exception>
#include <memory>
#include <optional>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

// How a file import ended: a project, none (the window closed without
// results), or the error of making the project.
struct PacketFileImportOutcome {
    std::shared_ptr<Project> project;
    std::exception_ptr error;
};

namespace PacketFileImport {

// A file import set-up from the stored import choices: instrument, version,
// flight software, mission phase, framing flags, project name, launch time,
// clock epoch, time zone, data source and its bookmark, and meta kernel; no
// references chosen and no socket.
PacketHandler::PacketImportSetup importSetup(const PreferenceManager& preferences);

// Stores the set-up's choices, the fields importSetup() reads (the socket is
// not touched).
void storeSetup(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup);

// The end of the import window: stores the set-up, then makes the project
// from the results and applies the set-up's flight SPICE set-up to it. No
// results give no project; a failure to make the project is the outcome's
// error.
PacketFileImportOutcome finish(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup,
                               const std::optional<PacketHandler::PacketImportViewModel::Result>& result);

} // namespace PacketFileImport
} // namespace Corvale

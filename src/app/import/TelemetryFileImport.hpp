#pragma once
// The telemetry-file import of the import sheet without its window, for the
// command line and other headless callers: the packet library's import model
// checks the set-up (the stored instrument definition has three gain stages
// and three auxiliary waveforms, Tavo or Ruma) and reads the file on its
// worker threads while the caller's thread runs what the model hands back;
// the packets, events, the science catalogs assembled from the catalog
// packets and the ADP then become a project as a finished import makes one,
// with the flight SPICE set-up and the display-free set-up of a document.
//
// Every failure is a TelemetryFileImportError carrying the alert the window
// would show (title and message); no project is made then.
//
//   Corvale::TelemetryFileImport import{setup};
//   auto project = import.run("/data/Run_2031_045.tlm");

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace Corvale {

class Project;

// A failed headless import: the import window's alert as an error.
class TelemetryFileImportError : public std::runtime_error {
  public:
    TelemetryFileImportError(std::string title, std::optional<std::string> message);
    const std::string& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }

  private:
    std::string title_;
    std::optional<std::string> message_;
};

struct TelemetryFileImport {
    // The import's choices, as the sheet starts from them.
    PacketHandler::PacketImportSetup setup;
    // False: an instrument version the reference database does not hold
    // becomes the highest one it holds, as when the sheet opens. True: the
    // version was asked for and is used as it is.
    bool keepsVersion = false;
    // The project's name; none: the file's name without its extension, as the
    // sheet names it.
    std::optional<std::string> projectName;

    // Reads the file into a new project; never none.
    std::shared_ptr<Project> run(const std::filesystem::path& file) const;
};

// The science catalogs of a run's packets (Tavo only, through the catalog
// header frame of the flight software's definitions), in completion order;
// what could not be assembled is appended to `issues` as text.
std::vector<PacketHandler::CatalogData> assembleCatalogs(const std::vector<Shardmill::PacketPointer>& packets,
                                                         Shardmill::InstrumentType instrument, int64_t fsw,
                                                         std::vector<std::string>& issues);

// The part of a document's set-up that needs no display (spectrometer, SPICE
// with the set-up's meta kernel, upgrade, data range, catalog links), for a
// project made without a window. Its failure is a TelemetryFileImportError.
void setUpWithoutDisplay(Project& project, const PacketHandler::PacketImportSetup& setup);

} // namespace Corvale

#pragma once
// `corvale import FILE`: reads a telemetry file as the packet import does,
// prints what it holds (packets by kind, events, catalogs, every issue) and
// writes the packet and science-event exports on request.

#include <cstdint>
#include <optional>
#include <string>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "cli/ProjectSetupOptions.hpp"

namespace CLI {
class App;
}

namespace Cli {

struct ImportOptions {
    std::string file;
    std::string instrument = "tavo";
    std::optional<std::string> fsw;
    int64_t skipBytes = 0;
    bool sfdu = false;
    bool ums = false;
    bool bdsEmulator = false;
    bool adp = false;
    bool quiet = false;
    std::optional<std::string> packetsJSON;
    std::optional<std::string> eventsJSON;
    // With a project document: the file becomes that document, as
    // `corvale project create` makes it, with these choices.
    std::optional<std::string> project;
    ProjectSetupOptions projectSetup;
};

// Adds the subcommand and its options; the options live as long as the app.
CLI::App* addImportCommand(CLI::App& app, ImportOptions& options);

// Runs the import; the process exit code (0 when the whole file was read).
int runImport(const ImportOptions& options);

// The import's options shared by the commands that read telemetry files:
// file, instrument, flight software and framing.
void addReadingOptions(CLI::App& command, ImportOptions& options);
// The same without the file.
void addFramingOptions(CLI::App& command, ImportOptions& options);
// The instrument the options name; unknown for none.
Shardmill::InstrumentType instrumentOf(const ImportOptions& options);
// The short name of a packet kind ("Health & Status"), or its APID for kinds without one.
std::string kindName(Shardmill::InstrumentType instrument, int64_t apid);
// The import set-up of the options' file, instrument and framing.
PacketHandler::PacketImportSetup importSetup(const ImportOptions& options, Shardmill::InstrumentType instrument);
// The flight-software version asked for (or the instrument's default) as the
// set-up's number; none when the instrument has no such version. The
// message for an unknown version is written to `why`.
std::optional<int64_t> fswNumber(Shardmill::InstrumentType instrument, const std::optional<std::string>& asked,
                                 std::string& why);

} // namespace Cli

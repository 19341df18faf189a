#pragma once
// `corvale import FILE`: reads a telemetry file as the packet import does,
// prints what it holds (packets by kind, events, catalogs, every issue) and
// writes the packet and science-event exports on request.

#include <cstdint>
#include <optional>
#include <string>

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
};

// Adds the subcommand and its options; the options live as long as the app.
CLI::App* addImportCommand(CLI::App& app, ImportOptions& options);

// Runs the import; the process exit code (0 when the whole file was read).
int runImport(const ImportOptions& options);

} // namespace Cli

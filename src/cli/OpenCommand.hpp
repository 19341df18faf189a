#pragma once
// `corvale open [DOC] [--viewer NAME | --dialog NAME | --window NAME]`: the
// application's intents from the command line. It starts corvale-app, found
// beside `corvale`, with these options; a running corvale-app takes them
// over from it. DOC is opened or raised and the viewer or dialog requested
// for its project (without DOC, the current document's). Names are the raw
// values ("waveforms", "project", "settings"). Exit 0 once corvale-app has
// the request; an unknown name, a DOC that cannot be read or no corvale-app
// give a message and exit 1.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace Cli {

struct OpenOptions {
    std::optional<std::string> document;
    std::optional<std::string> viewer;
    std::optional<std::string> dialog;
    std::optional<std::string> window;
};

CLI::App* addOpenCommand(CLI::App& app, OpenOptions& options);
int runOpen(const OpenOptions& options);

} // namespace Cli

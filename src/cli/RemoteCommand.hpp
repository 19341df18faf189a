#pragma once
// `corvale remote …`: the remote research database without a window.
// `query --instrument tavo|ruma|qor [--aid N] [--from TIME --to TIME] -o DOC`
// downloads the matching packet records and writes them as a new project
// document; `upload DOC [--compression none|zlib|lz4|lzma] [--aid N]` posts
// the document's packets, printing the report and the progress as they
// come. Both use the current account of the desktop application's settings,
// or the one `--account ID` names, with its password from the Secret
// Service; the settings file is only read. A failure says why and ends with
// exit code 1, leaving no document behind.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace Cli {

struct RemoteOptions {
    std::optional<std::string> account;
    // query
    std::string instrument;
    std::optional<int64_t> aid;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::string output;
    // upload
    std::string document;
    std::string compression = "zlib";
};

struct RemoteCommands {
    CLI::App* query = nullptr;
    CLI::App* upload = nullptr;
};
RemoteCommands addRemoteCommands(CLI::App& app, RemoteOptions& options);

// Each gives the process exit code.
int runRemoteQuery(const RemoteOptions& options);
int runRemoteUpload(const RemoteOptions& options);

} // namespace Cli

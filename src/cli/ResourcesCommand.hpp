#pragma once
// `corvale resources fetch`: what the resource-fetch window does, without
// it: the file list and digest manifest from the resources host, every
// listed file downloaded and checked, "reference.sqlite" installed as or
// merged into the user's reference database. The program is not restarted.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace Cli {

struct ResourcesOptions {
    std::optional<std::string> host;
    std::optional<std::string> caFile;
};

CLI::App* addResourcesCommand(CLI::App& app, ResourcesOptions& options);

// 0 when the resources were installed.
int runResourcesFetch(const ResourcesOptions& options);

} // namespace Cli

#pragma once
// The choices of a project that the import sheet asks for beside the
// reading of the file: instrument version, mission phase, instrument clock,
// time zone, name and SPICE meta kernel. Absent ones take the import
// settings' defaults.

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace Cli {

struct ProjectSetupOptions {
    std::optional<int64_t> instrumentVersion;
    std::optional<std::string> missionPhase;
    std::optional<std::string> clockEpoch;
    std::optional<double> launchTime;
    std::optional<std::string> timeZone;
    std::optional<std::string> name;
    std::optional<std::string> metaKernel;

    void addTo(CLI::App& command);
};

} // namespace Cli

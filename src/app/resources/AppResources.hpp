#pragma once
// The application's resources record: whether the resources must be fetched,
// the resources host (an https URL ending in "/SpectrumResources"; a setting
// of the deployment, none built in), the files still to fetch, and the
// certificate authorities to trust instead of the system's.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Corvale {

struct AppResources {
    bool needsToFetchResources = true;
    std::optional<std::string> resourcesHost;
    std::vector<std::string> resourcesToFetch;
    std::optional<std::filesystem::path> resourcesCAFile;
};

} // namespace Corvale

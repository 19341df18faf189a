#pragma once
// The application's resources record: whether the resources must be fetched,
// the resources host (an https URL ending in "/SpectrumResources"; a setting
// of the deployment, none built in), the files still to fetch, and the
// certificate authorities to trust instead of the system's. The application
// holds one record for the life of the process (shared()), made on first use
// from the settings texts "resourcesHost" and "resourcesCAFile".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/concurrency/Synchronized.hpp"

namespace Corvale {

class SettingsStore;

struct AppResources {
    bool needsToFetchResources = true;
    std::optional<std::string> resourcesHost;
    std::vector<std::string> resourcesToFetch;
    std::optional<std::filesystem::path> resourcesCAFile;

    // A record that still needs its resources, with the host and the
    // certificate file of the settings (none for a missing or empty text).
    static AppResources fromSettings(const SettingsStore& settings);
    // The process-wide record, from the shared preference manager's settings.
    static Support::Synchronized<AppResources>& shared();
};

} // namespace Corvale

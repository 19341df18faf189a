/*
 * Builds the resources record from the settings and keeps one synchronized copy for the process.
 */
#include "app/resources/AppResources.hpp"

#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

AppResources AppResources::fromSettings(const SettingsStore& settings) {
    // A missing, non-string or empty setting counts as not set.
    const auto text = [&settings](std::string_view key) -> std::optional<std::string> {
        auto value = settings.value(key);
        if (!value || value->kind() != Support::CodingValue::Kind::string || value->string().empty())
            return std::nullopt;
        return value->string();
    };
    AppResources resources;
    resources.resourcesHost = text("resourcesHost");
    if (auto caFile = text("resourcesCAFile")) resources.resourcesCAFile = *caFile;
    return resources;
}

Support::Synchronized<AppResources>& AppResources::shared() {
    // Settings are read on the first call only; later changes to them don't reach this record by
    // themselves.
    static auto* record =
        new Support::Synchronized<AppResources>(fromSettings(*PreferenceManager::shared().store())); // never freed
    return *record;
}

} // namespace Corvale

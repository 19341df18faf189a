/*
 * Passes the settings window's edits on to the preference object and reads them back from it; no
 * setting value is cached here. Each setter in this file sends objectWillChange before it stores,
 * so a listener that reads during the send still gets the old value. The theme setter also posts a
 * notification once the value is stored.
 */
#include "app/settings/SettingsViewModel.hpp"

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "Support/core/streams/FileNames.hpp"
#include "app/database/AppInfo.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

// The given object is not owned and has to outlive the model.
SettingsViewModel::SettingsViewModel(PreferencesViewPreferences* preferences)
    : preferences_(preferences ? preferences : &PreferenceManager::shared()) {}

void SettingsViewModel::setSpiceDirectory(const std::optional<std::filesystem::path>& directory) {
    // No directory leaves the stored one in place and announces nothing.
    if (!directory) return;
    objectWillChange_.send(std::monostate{});
    preferences_->setSpiceDirectory(directory);
    const std::string path = directory->string();
    preferences_->setSpiceDirectoryBookmark(std::vector<uint8_t>(path.begin(), path.end()));
}

void SettingsViewModel::setPlotTheme(DataPlot::PlotTheme theme) {
    objectWillChange_.send(std::monostate{});
    // Stored before the notice goes out, so an observer that reads the theme gets the new one.
    preferences_->setProjectPlotTheme(theme);
    // The sender is the model itself, which the notice does not keep alive.
    Support::NotificationCenter::defaultCenter().post(
        {std::string(DataPlot::plotThemeDidChange), std::shared_ptr<const void>(std::shared_ptr<void>(), this), {}});
}

void SettingsViewModel::setEnablesAutomaticUpdates(bool value) {
    objectWillChange_.send(std::monostate{});
    preferences_->setEnablesAutomaticUpdates(value);
}

void SettingsViewModel::setEnablesBetaUpdates(bool value) {
    objectWillChange_.send(std::monostate{});
    preferences_->setEnablesBetaUpdates(value);
}

std::string SettingsViewModel::versionText() const { return versionText(AppInfo::version(), AppInfo::build()); }

std::string SettingsViewModel::versionText(std::string_view version, std::string_view build) {
    return "You are running version " + std::string(version) + ", build " + std::string(build) + ".";
}

void SettingsViewModel::setMetaKernel(const std::optional<std::filesystem::path>& kernel,
                                      Shardmill::InstrumentType instrument) {
    // Edits a copy of the whole map and writes it back, which keeps the other instruments'
    // kernels. Removing an instrument that has none leaves the map as it was, but is still
    // announced and stored.
    auto kernels = preferences_->spiceMetaKernels();
    if (kernel)
        kernels.insert_or_assign(instrument, *kernel);
    else
        kernels.erase(instrument);
    objectWillChange_.send(std::monostate{});
    preferences_->setSpiceMetaKernels(kernels);
}

std::string SettingsViewModel::metaKernelName(Shardmill::InstrumentType instrument) const {
    const auto kernels = preferences_->spiceMetaKernels();
    const auto found = kernels.find(instrument);
    if (found == kernels.end()) return {};
    return Support::fileNameWithoutExtension(found->second).value_or("");
}

std::string SettingsViewModel::spiceDirectoryName() const {
    return Support::fileNameWithoutExtension(preferences_->spiceDirectory()).value_or("");
}

} // namespace Corvale

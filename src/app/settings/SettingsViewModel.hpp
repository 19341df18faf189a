#pragma once
// The model of the settings window: the operations of its pages that do more
// than bind one setting. Choosing the SPICE directory stores it with its
// bookmark (the directory's path as UTF-8 text, which cannot fail); choosing
// the plot theme stores it and posts "PlotTheme.didChange" on the default
// notification centre with the model as sender. Lives on the GUI thread.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "DataPlot/PlotThemeCase.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/settings/PreferencesViewPreferences.hpp"

namespace Corvale {

class SettingsViewModel {
  public:
    // The shared preference manager when none is given.
    explicit SettingsViewModel(PreferencesViewPreferences* preferences = nullptr);

    std::optional<CorvaleAlert> alert;
    PreferencesViewPreferences& preferences() const { return *preferences_; }
    // Sent before the model's state changes.
    Support::Subject<std::monostate>& objectWillChange() { return objectWillChange_; }

    // Nothing for no directory.
    void setSpiceDirectory(const std::optional<std::filesystem::path>& directory);
    void setPlotTheme(DataPlot::PlotTheme theme);
    // "You are running version 2.1, build 345."
    std::string versionText() const;
    static std::string versionText(std::string_view version, std::string_view build);

    // Sets or, for none, removes the instrument's meta kernel.
    void setMetaKernel(const std::optional<std::filesystem::path>& kernel, Shardmill::InstrumentType instrument);
    // The kernel's file name without extension; empty without one.
    std::string metaKernelName(Shardmill::InstrumentType instrument) const;
    std::string spiceDirectoryName() const;

    // The update flags are kept as settings; the setters announce, then store.
    bool enablesAutomaticUpdates() const { return preferences_->enablesAutomaticUpdates(); }
    void setEnablesAutomaticUpdates(bool value);
    bool enablesBetaUpdates() const { return preferences_->enablesBetaUpdates(); }
    void setEnablesBetaUpdates(bool value);
    DataPlot::PlotTheme projectPlotTheme() const { return preferences_->projectPlotTheme(); }

    // An instrument's housekeeping channel configurations; storing announces nothing.
    HKChannelConfigs hkChannelConfigs(Shardmill::InstrumentType instrument) const {
        return preferences_->hkChannelConfigs(instrument);
    }
    void setHKChannelConfigs(Shardmill::InstrumentType instrument, const HKChannelConfigs& configs) {
        preferences_->setHKChannelConfigs(instrument, configs);
    }

  private:
    PreferencesViewPreferences* preferences_;
    Support::Subject<std::monostate> objectWillChange_;
};

} // namespace Corvale

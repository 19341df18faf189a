#pragma once
// The settings the settings window changes beyond single bindings: the update
// flags, the SPICE directory and meta kernels, the plot theme and the
// housekeeping channel settings per instrument. The preference manager
// implements it; the settings window model holds it.

#include <filesystem>
#include <map>
#include <optional>

#include "DataPlot/PlotThemeCase.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "app/settings/HKChannelConfig.hpp"

namespace Corvale {

// An instrument's meta kernel, by instrument.
using SpiceMetaKernels = std::map<Shardmill::InstrumentType, std::filesystem::path>;

class PreferencesViewPreferences {
  public:
    virtual ~PreferencesViewPreferences() = default;

    // The setters of the update flags, the directory and the theme announce.
    virtual bool enablesAutomaticUpdates() const = 0;
    virtual void setEnablesAutomaticUpdates(bool value) = 0;
    virtual bool enablesBetaUpdates() const = 0;
    virtual void setEnablesBetaUpdates(bool value) = 0;
    virtual std::optional<std::filesystem::path> spiceDirectory() const = 0;
    virtual void setSpiceDirectory(std::optional<std::filesystem::path> directory) = 0;
    virtual void setSpiceDirectoryBookmark(std::optional<std::vector<uint8_t>> bookmark) = 0;
    virtual DataPlot::PlotTheme projectPlotTheme() const = 0;
    virtual void setProjectPlotTheme(DataPlot::PlotTheme theme) = 0;
    virtual HKChannelConfigs hkChannelConfigs(Shardmill::InstrumentType instrument) const = 0;
    virtual void setHKChannelConfigs(Shardmill::InstrumentType instrument, const HKChannelConfigs& configs) = 0;
    virtual SpiceMetaKernels spiceMetaKernels() const = 0;
    virtual void setSpiceMetaKernels(const SpiceMetaKernels& kernels) = 0;
};

} // namespace Corvale

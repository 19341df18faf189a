#pragma once
// The settings of the housekeeping trend window: its flags, the channels
// selected per instrument, the channel display settings per instrument and
// the plot theme. The preference manager implements it; the window model
// picks the instrument's settings through the functions below.

#include <string>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "app/settings/HKChannelConfig.hpp"

namespace Corvale {

class HKTrendsPreferences {
  public:
    virtual ~HKTrendsPreferences() = default;

    virtual bool trendsViewerIsAutomaticYRange() const = 0;
    virtual void setTrendsViewerIsAutomaticYRange(bool value) = 0;
    virtual bool trendsViewerIsShowingCommands() const = 0;
    virtual void setTrendsViewerIsShowingCommands(bool value) = 0;
    virtual bool trendsViewerIsShowingEvents() const = 0;
    virtual void setTrendsViewerIsShowingEvents(bool value) = 0;
    virtual bool trendsViewerIsFiltering() const = 0;
    virtual void setTrendsViewerIsFiltering(bool value) = 0;
    // "trendsViewerSelected<Instrument>ChannelKeys" of Tavo, Qor, Ruma and
    // Hek; empty for `unknown`, whose writes are ignored.
    virtual std::vector<std::string> trendsViewerSelectedChannelKeys(Shardmill::InstrumentType instrument) const = 0;
    virtual void setTrendsViewerSelectedChannelKeys(Shardmill::InstrumentType instrument,
                                                    std::vector<std::string> keys) = 0;
    // The decoded "<instrument>HkChannelConfigs"; empty for `unknown`.
    virtual HKChannelConfigs hkChannelConfigs(Shardmill::InstrumentType instrument) const = 0;
    virtual DataPlot::PlotTheme projectPlotTheme() const = 0;
    // Announces the change.
    virtual void setProjectPlotTheme(DataPlot::PlotTheme theme) = 0;
};

// The trend window's accessors for its project's instrument.
inline std::vector<std::string> selectedChannelKeys(const HKTrendsPreferences& preferences,
                                                    Shardmill::InstrumentType instrument) {
    return preferences.trendsViewerSelectedChannelKeys(instrument);
}
inline void setSelectedChannelKeys(HKTrendsPreferences& preferences, Shardmill::InstrumentType instrument,
                                   std::vector<std::string> keys) {
    preferences.setTrendsViewerSelectedChannelKeys(instrument, std::move(keys));
}

} // namespace Corvale

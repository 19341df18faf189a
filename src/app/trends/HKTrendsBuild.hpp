#pragma once
// One build of trend plot data: what the window's model takes on the GUI
// thread (project, time set-up, theme, switches, the selected channels and
// their configurations), then, on a thread of the caller's, the cached
// values of each channel and one series per channel, made in parallel. The
// series are ordered and the time range set as `finishPlotData` does.

#include <memory>
#include <stop_token>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/settings/HKChannelConfig.hpp"
#include "app/trends/HKTrendsPlotData.hpp"

namespace Corvale {

class Project;
class TimeSetup;

struct HKTrendsBuild {
    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    bool showCommands = false;
    bool automaticYRange = false;
    std::vector<HKChannel> channels; // the selection, in order
    HKChannelConfigs configs;

    // Blocks on the housekeeping cache; throws its errors, the error of a
    // series, or `Support::CancellationError` on a stop.
    HKTrendsPlotData build(std::stop_token stop) const;
};

} // namespace Corvale

#pragma once
// The settings of the packet window: whether the raw content panel is shown,
// and the plot theme. The preference manager implements it.

#include "DataPlot/PlotThemeCase.hpp"

namespace Corvale {

class AnalyzerViewPreferences {
  public:
    virtual ~AnalyzerViewPreferences() = default;
    virtual bool corvaleRawContentPanelIsShown() const = 0;
    virtual void setCorvaleRawContentPanelIsShown(bool value) = 0;
    virtual DataPlot::PlotTheme projectPlotTheme() const = 0;
    // Announces the change.
    virtual void setProjectPlotTheme(DataPlot::PlotTheme theme) = 0;
};

} // namespace Corvale

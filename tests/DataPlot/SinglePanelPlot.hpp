#pragma once
// A plot of one panel filling its container, in a given theme: the smallest
// DataPlot for tests of the axis and annotation defaults.

#include "DataPlot/DataPlot.hpp"

class SinglePanelPlot : public DataPlot::DataPlot {
public:
    explicit SinglePanelPlot(::DataPlot::PlotTheme theme) { setTheme(theme); }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedHostingViews(1, 0, 0);
        makeGraph(plotViews()[0]);
    }
};

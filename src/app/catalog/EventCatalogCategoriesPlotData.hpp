#pragma once
// The categories pie of one catalog as the pie plot draws it: slice sizes in
// percent, one label per slice (empty: the slice shows none) and one fill
// per slice, in drawing order. Made from fractions in ascending category
// order, which it reverses: drawn counter-clockwise from the top, the
// categories then read in ascending order clockwise. A new id per value;
// values compare equal only by id.

#include <string>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/values/UUID.hpp"
#include "colours/PlatformColor.hpp"

namespace Corvale {

struct EventCatalogCategoriesPlotData {
    Support::UUID id;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    std::vector<double> values;
    std::vector<std::string> labels;
    std::vector<Colours::PlatformColor> fills;

    EventCatalogCategoriesPlotData() = default;
    // One label per fraction and at least one fill per fraction (fills past
    // the fractions are not used; missing labels and fills are empty and black).
    EventCatalogCategoriesPlotData(const std::vector<double>& fractions, const std::vector<std::string>& labels,
                                   const std::vector<Colours::PlatformColor>& fills, DataPlot::PlotTheme theme);

    friend bool operator==(const EventCatalogCategoriesPlotData& a, const EventCatalogCategoriesPlotData& b) {
        return a.id == b.id;
    }
};

// The nine colours the category slices take in turn (the plot palette).
std::vector<Colours::PlatformColor> categoryPalette();

} // namespace Corvale

/*
 * Builds the pie's parallel vectors in one backward pass over the fractions, so that entry k of
 * the values, labels and fills describes the same slice, and supplies the slice colours as a
 * vector.
 */
#include "app/catalog/EventCatalogCategoriesPlotData.hpp"

namespace Corvale {

EventCatalogCategoriesPlotData::EventCatalogCategoriesPlotData(const std::vector<double>& fractions,
                                                               const std::vector<std::string>& labels_,
                                                               const std::vector<Colours::PlatformColor>& fills_,
                                                               DataPlot::PlotTheme theme_)
    : theme(theme_) {
    const size_t n = fractions.size();
    values.reserve(n);
    labels.reserve(n);
    fills.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        // With n = 3 the source index runs 2, 1, 0. Counting k upwards keeps the unsigned index
        // from wrapping below zero.
        const size_t i = n - 1 - k;
        values.push_back(fractions[i] * 100);
        labels.push_back(i < labels_.size() ? labels_[i] : std::string());
        fills.push_back(i < fills_.size() ? fills_[i] : Colours::PlatformColor{});
    }
}

std::vector<Colours::PlatformColor> categoryPalette() {
    const auto palette = Colours::PlatformColor::plotPalette();
    return {palette.begin(), palette.end()};
}

} // namespace Corvale

/*
 * Looks up one stem coordinate by field and record, passing gaps on as empty and widening heights
 * to double.
 */
#include "app/catalog/EventCatatalogEventPlotData.hpp"

namespace Corvale {

std::optional<double> EventCatatalogEventPlotData::value(int field, size_t record) const {
    if (field == 0 && record < xPeaks.size()) return xPeaks[record];
    if (field == 1 && record < yPeaks.size() && yPeaks[record]) return double(*yPeaks[record]);
    return std::nullopt;
}

} // namespace Corvale

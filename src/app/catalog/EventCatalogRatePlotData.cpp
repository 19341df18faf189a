/*
 * Serves the plot's lookups of one bar by field number, checking the record against both
 * coordinate vectors first.
 */
#include "app/catalog/EventCatalogRatePlotData.hpp"

namespace Corvale {

std::optional<double> EventCatalogRatePlotData::value(int field, size_t record) const {
    if (record >= x.size() || record >= y.size()) return std::nullopt;
    switch (field) {
    case 0: return x[record];
    case 1: return y[record];
    case 2: return yRange[0];
    default: return std::nullopt;
    }
}

} // namespace Corvale

#pragma once
// The sort order of the Event Catalog table: a list of column keys, each
// ascending or descending; the first decides and the next ones break its
// ties. The "Event time" column sorts by the instrument time.

#include <memory>
#include <vector>

#include "app/catalog/CatalogEventRow.hpp"
#include "app/models/TableSortOrder.hpp"

namespace Corvale {

enum class CatalogSortKey {
    eventNumber,
    category,
    instrumentTime,
    peakCount,
    qtMax,
    qiMax,
    qvMax,
    distance1,
    distance2,
    distance3,
};

using CatalogSortDescriptor = TableSortComparator<CatalogSortKey>;

using CatalogSortOrder = std::vector<CatalogSortDescriptor>;

// Stable: rows equal under every descriptor keep their order.
void sortCatalogRows(std::vector<std::shared_ptr<const CatalogEventRow>>& rows, const CatalogSortOrder& order);

} // namespace Corvale

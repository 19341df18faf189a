/*
 * Maps each sort key to a number taken from the row and hands the resulting three-way comparison
 * to sortRows, which applies the list of descriptors. Rows are reached through their pointers, so
 * none may be null.
 */
#include "app/catalog/CatalogSortOrder.hpp"

namespace Corvale {
namespace {

// Placeholders take part in the order: ascending, an event without a category (-1) comes before
// category 0, and a missing distance sorts as 0. Distances compare by their base-unit number, not
// by the displayed text.
double key(const CatalogEventRow& row, CatalogSortKey key) {
    switch (key) {
    case CatalogSortKey::eventNumber: return double(row.eventNumber());
    case CatalogSortKey::category: return double(row.category());
    case CatalogSortKey::instrumentTime: return row.instrumentTime();
    case CatalogSortKey::peakCount: return double(row.peakCount());
    case CatalogSortKey::qtMax: return row.qtMaxValue();
    case CatalogSortKey::qiMax: return row.qiMaxValue();
    case CatalogSortKey::qvMax: return row.qvMaxValue();
    case CatalogSortKey::distance1: return row.distance1().number;
    case CatalogSortKey::distance2: return row.distance2().number;
    case CatalogSortKey::distance3: return row.distance3().number;
    }
    // Reached only by a value outside the enumerators; all rows then tie.
    return 0;
}

// Event numbers compare as integers (beyond 2^53 a double would tie them);
// values that compare neither way (NaN) count as equal.
std::weak_ordering compare(const CatalogEventRow& a, const CatalogEventRow& b, CatalogSortKey k) {
    if (k == CatalogSortKey::eventNumber) return a.eventNumber() <=> b.eventNumber();
    const double x = key(a, k), y = key(b, k);
    return x < y ? std::weak_ordering::less : (x > y ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

} // namespace

void sortCatalogRows(std::vector<std::shared_ptr<const CatalogEventRow>>& rows, const CatalogSortOrder& order) {
    sortRows(rows, order, [](const auto& a, const auto& b, CatalogSortKey k) { return compare(*a, *b, k); });
}

} // namespace Corvale

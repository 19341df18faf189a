#include "app/catalog/CatalogSortOrder.hpp"

#include <algorithm>

namespace Corvale {
namespace {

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
    return 0;
}

// -1, 0, 1; event numbers compare as integers (beyond 2^53 a double would tie them).
int compare(const CatalogEventRow& a, const CatalogEventRow& b, CatalogSortKey k) {
    if (k == CatalogSortKey::eventNumber) return a.eventNumber() < b.eventNumber() ? -1 : a.eventNumber() > b.eventNumber();
    const double x = key(a, k), y = key(b, k);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void sortCatalogRows(std::vector<std::shared_ptr<const CatalogEventRow>>& rows, const CatalogSortOrder& order) {
    if (order.empty()) return;
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        for (const auto& descriptor : order) {
            const int c = compare(*a, *b, descriptor.key);
            if (c != 0) return descriptor.ascending ? c < 0 : c > 0;
        }
        return false;
    });
}

} // namespace Corvale

#pragma once
// The sort order of a viewer table: a list of comparators, the first one
// deciding and each later one ordering what the ones before hold equal, as
// a table header sets it. The executed-commands, instrument-events and
// event-catalogue tables sort their rows with it; a row order that every comparator holds
// equal stays as it was (a stable sort).
//
//   std::vector<Corvale::TableSortComparator<Key>> order{{Key::runTime, true}};
//   Corvale::sortRows(rows, order, [](const Row& a, const Row& b, Key key) { return threeWay(a, b, key); });

#include <algorithm>
#include <compare>
#include <vector>

namespace Corvale {

template <typename Key> struct TableSortComparator {
    Key key{};
    bool ascending = true;
    friend bool operator==(const TableSortComparator&, const TableSortComparator&) = default;
};

// `compare(a, b, key)` gives the three-way order of two rows by one key.
template <typename Row, typename Key, typename Compare>
void sortRows(std::vector<Row>& rows, const std::vector<TableSortComparator<Key>>& order, Compare compare) {
    if (order.empty()) return;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (const auto& comparator : order) {
            const std::weak_ordering c = compare(a, b, comparator.key);
            if (c == 0) continue;
            return comparator.ascending ? c < 0 : c > 0;
        }
        return false;
    });
}

} // namespace Corvale

/*
 * Ranks integer partitions by counting those that come before them. The counts live in an
 * immutable snapshot that is copied, extended and swapped in when a larger total is asked for, so
 * a reader keeps a consistent table while another thread grows it. Growth is serialised by
 * growth_, and the triangle and tier offsets gain their rows together.
 */
#include "NumericalMethods/fitting/CacheIndex.hpp"

#include <algorithm>
#include <functional>

namespace NumericalMethods {

CacheIndex& CacheIndex::shared() {
    static CacheIndex instance;
    return instance;
}

CacheIndex& CacheIndex::sharedAsync() {
    static CacheIndex instance;
    return instance;
}

CacheIndex::CacheIndex() : tables_(std::make_shared<const Tables>()) {}

void CacheIndex::reserveTriangle(std::size_t entries) {
    std::lock_guard guard(growth_);
    // Without this lock, the copy made here could replace a table to which another thread had just
    // added rows.
    auto current = tables_.read();
    if (current->triangle.capacity() >= entries) return;
    auto copy = std::make_shared<Tables>(*current);
    copy->triangle.reserve(entries);
    tables_.write(std::move(copy));
}

std::size_t CacheIndex::triangleEntries() const { return tables_.read()->triangle.size(); }
std::size_t CacheIndex::tierOffsetEntries() const { return tables_.read()->tierOffsets.size(); }

void CacheIndex::extendCounts(Tables& tables, int n) {
    // Row r holds r + 1 entries, so row n starts at n(n + 1) / 2; missing earlier rows are filled
    // first because the recurrence reads them.
    const std::size_t rowStart = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
    if (tables.triangle.size() < rowStart) extendCounts(tables, n - 1);
    if (tables.triangle.size() != rowStart) return; // row n already present
    auto entry = [&](int row, int k) {
        return tables.triangle[static_cast<std::size_t>(row) * static_cast<std::size_t>(row + 1) / 2 +
                               static_cast<std::size_t>(k)];
    };
    tables.triangle.push_back({0, ValueStatus::ok});
    tables.triangle.push_back({1, ValueStatus::ok});
    // Partitions with parts up to k either have no part k, or have one and leave n - k to split.
    // Row 4 becomes 0, 1, 3, 4, 5.
    for (int k = 2; k <= n; ++k)
        tables.triangle.push_back(combine(entry(n, k - 1), entry(n - k, std::min(n - k, k))));
    tables.tierOffsets.push_back(combine(tables.tierOffsets.back(), entry(n - 1, n - 1)));
}

std::shared_ptr<const CacheIndex::Tables> CacheIndex::tablesThrough(int n) {
    auto current = tables_.read();
    if (static_cast<int>(current->tierOffsets.size()) > n) return current;
    std::lock_guard guard(growth_);
    // Another thread may have added the rows while this one waited for the lock.
    current = tables_.read();
    if (static_cast<int>(current->tierOffsets.size()) > n) return current;
    auto copy = std::make_shared<Tables>(*current);
    extendCounts(*copy, n);
    tables_.write(copy);
    return copy;
}

Value<int64_t> CacheIndex::tierOffset(int n) { return tablesThrough(n)->tierOffsets[static_cast<std::size_t>(n)]; }

Value<int64_t> CacheIndex::index(const int* parts, std::size_t count) {
    int n = 0;
    for (std::size_t i = 0; i < count; ++i) n += parts[i];
    const auto tables = tablesThrough(n);
    Value<int64_t> result = tables->tierOffsets[static_cast<std::size_t>(n)];
    // Each step adds the partitions of the remaining total whose largest part is smaller than this
    // one. For 2, 1 the offset is 4, then 1 and 0 are added, giving rank 5.
    for (std::size_t i = 0; i < count && parts[i] != 0; ++i) {
        const int k = std::min(n, parts[i] - 1);
        const auto& entry =
            tables->triangle[static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2 + static_cast<std::size_t>(k)];
        const auto combined = combine(result, entry);
        if (combined.status == ValueStatus::ok)
            result = combined;
        else
            result.status = combined.status;
        n -= parts[i];
    }
    return result;
}

Value<int64_t> CacheIndex::index(const std::vector<int>& parts) {
    std::vector<int> sorted = parts;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return index(sorted.data(), sorted.size());
}

} // namespace NumericalMethods

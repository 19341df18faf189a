#pragma once
// The position of an integer partition in the multinomial table order, from the
// process-wide partition-count triangle (entry (n, k): partitions of n with
// largest part at most k) and the tier offsets (partitions of all totals below
// m). Multinomial and MultinomialAsync each have their own tables.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "NumericalMethods/fitting/Value.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace NumericalMethods {

class CacheIndex {
public:
    // The tables of Multinomial and of MultinomialAsync.
    static CacheIndex& shared();
    static CacheIndex& sharedAsync();

    CacheIndex();

    // The rank of a partition given with parts in non-increasing order (zeros end it).
    Value<int64_t> index(const int* descendingParts, std::size_t count);
    // Sorts a copy of the parts first.
    Value<int64_t> index(const std::vector<int>& parts);
    // Number of partitions of all totals below n.
    Value<int64_t> tierOffset(int n);

    // Rows present in the triangle and the tier offsets (for inspection).
    std::size_t triangleEntries() const;
    std::size_t tierOffsetEntries() const;
    void reserveTriangle(std::size_t entries);

private:
    struct Tables {
        std::vector<Value<int64_t>> triangle{{1, ValueStatus::ok}};
        std::vector<Value<int64_t>> tierOffsets{{0, ValueStatus::ok}};
    };
    // Rows up to n present; growth of rows happens under one lock as one step.
    std::shared_ptr<const Tables> tablesThrough(int n);
    static void extendCounts(Tables& tables, int n);

    // The current tables, replaced whole when they grow: readers copy the
    // pointer under a shared lock and then read the tables without one.
    Support::Synchronized<std::shared_ptr<const Tables>, std::shared_mutex> tables_;
    std::mutex growth_;
};

} // namespace NumericalMethods

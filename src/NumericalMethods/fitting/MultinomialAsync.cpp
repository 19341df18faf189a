/*
 * Runs the multinomial computation as separate tasks that hand back futures. The checking,
 * sorting, small-part reduction and recursive product are those of the synchronous class; this
 * code adds its own result cache and a table that is grown in place. Two mutexes divide the shared
 * state: one guards the process-wide cache, the other the table of the instance, and they are not
 * held at the same time.
 */
#include "NumericalMethods/fitting/MultinomialAsync.hpp"

#include <cmath>
#include <map>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

struct PartitionCache {
    std::mutex mutex;
    std::map<std::vector<int>, double> cache;
};

PartitionCache& partitionCache() {
    static PartitionCache instance;
    return instance;
}

} // namespace

MultinomialAsync::MultinomialAsync() { CacheIndex::sharedAsync().reserveTriangle(50000); }

// The task owns its partition but holds only a plain pointer to this object, which must outlive
// it. A future from std::async waits in its destructor, so dropping the result makes the caller
// block until the task ends.
std::future<double> MultinomialAsync::multinomial(std::vector<int> partition, Method method) {
    return std::async(std::launch::async,
                      [this, partition = std::move(partition), method] { return multinomialNow(partition, method); });
}

std::future<uint64_t> MultinomialAsync::coefficient(std::vector<int> partition, Method method) {
    return std::async(std::launch::async,
                      [this, partition = std::move(partition), method] { return coefficientNow(partition, method); });
}

std::future<void> MultinomialAsync::resetCache() {
    return std::async(std::launch::async, [] {
        auto& cache = partitionCache();
        std::lock_guard guard(cache.mutex);
        cache.cache.clear();
    });
}

// The cache lock is released during the computation; otherwise one slow partition would hold up
// every other lookup.
double MultinomialAsync::multinomialNow(const std::vector<int>& partition, Method method) {
    auto& cache = partitionCache();
    {
        std::lock_guard guard(cache.mutex);
        if (auto found = cache.cache.find(partition); found != cache.cache.end()) return found->second;
    }
    double value;
    try {
        value = static_cast<double>(coefficientNow(partition, method));
    } catch (const NumericsError&) {
        value = std::exp(Multinomial::logMultinomial(partition));
    }
    std::lock_guard guard(cache.mutex);
    cache.cache[partition] = value;
    return value;
}

uint64_t MultinomialAsync::coefficientNow(const std::vector<int>& partition, Method method) {
    const auto sorted = detail::checkedDescending(partition);
    if (method == Method::recursive) return Multinomial::coefficientRecursive(sorted);
    auto [factor, rest] = Multinomial::reduceSmallParts(sorted);
    const uint64_t c = tableCoefficient(rest);
    return detail::checkedProduct(factor, c, "tabulated overflow");
}

uint64_t MultinomialAsync::tableCoefficient(const std::vector<int>& rest) {
    if (rest.size() == 1) return 1;
    if (rest.size() == 2) return binomial(static_cast<uint64_t>(rest[0] + rest[1]), static_cast<uint64_t>(rest[1]));
    auto& index = CacheIndex::sharedAsync();
    // The index is consulted before the table lock is taken, so a partition without a valid
    // position fails without waiting for growth.
    const auto position = index.index(rest);
    if (position.status != ValueStatus::ok) throw NumericsError::overflow(multinomialOverflowMessage(rest));
    // Growth is serialised: a request that needs a missing tier waits for the
    // growth in progress and then looks again.
    std::lock_guard guard(tableMutex_);
    while (position.value >= static_cast<int64_t>(cachedMultinomial_.coefficentCache.size())) {
        cachedMultinomial_.tier += 1;
        cachedMultinomial_.appendTier(static_cast<int>(cachedMultinomial_.tier), index);
    }
    // The entry is copied while the lock is held, since a later growth may move the table's
    // storage.
    const auto entry = cachedMultinomial_.coefficentCache[static_cast<std::size_t>(position.value)];
    if (entry.status != ValueStatus::ok) throw NumericsError::overflow(multinomialOverflowMessage(rest));
    return entry.value;
}

// Waits for a growth in progress, because tableCoefficient keeps this mutex until its tiers are
// appended.
int64_t MultinomialAsync::tier() {
    std::lock_guard guard(tableMutex_);
    return cachedMultinomial_.tier;
}

std::size_t MultinomialAsync::tableSize() {
    std::lock_guard guard(tableMutex_);
    return cachedMultinomial_.coefficentCache.size();
}

} // namespace NumericalMethods

/*
 * Computes multinomial coefficients exactly in 64 bits and falls back to a log-gamma estimate when
 * that fails. A partition is checked and sorted in descending order first; then it is either
 * multiplied out as binomials, or its small trailing parts are turned into a factor and the rest
 * is looked up in a table that grows on demand. Overflow travels as a NumericsError, which the
 * double-valued entry point catches. Finished doubles are shared by the whole process under one
 * mutex, while each instance keeps its own table under another lock.
 */
#include "NumericalMethods/fitting/Multinomial.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <mutex>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

// The guards below compare with largest divided by the running product, because a wrapped product
// could no longer be recognised. They use >=, so equality is rejected too.
constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
// Indexed directly by k, from 0! to 8!; the upper limit on k in reduceSmallParts must not exceed
// the last index.
constexpr uint64_t factorials[] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320};

struct ResultCache {
    std::mutex mutex;
    std::map<std::vector<int>, double> values;
};

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe.
ResultCache& resultCache() {
    static ResultCache cache;
    return cache;
}

} // namespace

std::string multinomialOverflowMessage(const std::vector<int>& parts) {
    std::string text = "overflowed for ([";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(parts[i]);
    }
    return text + "])";
}

namespace detail {

// Zeros are accepted and end up last: {2, 0, 5} gives {5, 2, 0}. Descending order makes the exact
// result independent of the input order and puts the smallest part at the back, where the
// reductions remove it.
std::vector<int> checkedDescending(const std::vector<int>& partition) {
    if (partition.empty()) throw NumericsError::invalidArgument("partition must have at least 1 element");
    for (int part : partition)
        if (part < 0) throw NumericsError::invalidArgument("partition parts must not be negative");
    std::vector<int> sorted = partition;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

uint64_t checkedProduct(uint64_t a, uint64_t b, const char* message) {
    uint64_t product;
    if (__builtin_mul_overflow(a, b, &product)) throw NumericsError::overflow(message);
    return product;
}

} // namespace detail

Multinomial::Multinomial() : cachedMultinomial(CachedMultinomial<uint64_t>()) {
    CacheIndex::shared().reserveTriangle(50000);
}

// The lock is released while the value is computed, so two threads may both work out the same
// partition and store it. The key leaves out the method: a value found by one method also answers
// requests for the other.
double Multinomial::multinomial(const std::vector<int>& partition, Method method) {
    auto& cache = resultCache();
    {
        std::lock_guard guard(cache.mutex);
        if (auto found = cache.values.find(partition); found != cache.values.end()) return found->second;
    }
    double value;
    try {
        value = static_cast<double>(coefficient(partition, method));
    } catch (const NumericsError&) {
        // Any NumericsError leads here, not just overflow; an empty partition gives exp(0) = 1.
        value = std::exp(logMultinomial(partition));
    }
    std::lock_guard guard(cache.mutex);
    cache.values[partition] = value;
    return value;
}

void Multinomial::resetCache() {
    auto& cache = resultCache();
    std::lock_guard guard(cache.mutex);
    cache.values.clear();
}

uint64_t Multinomial::coefficient(const std::vector<int>& partition, Method method) {
    const auto sorted = detail::checkedDescending(partition);
    if (method == Method::recursive) return coefficientRecursive(sorted);
    // For {10, 9, 3} the trailing 3 gives the factor 20·21·22/3! = 1540 and leaves {10, 9}, whose
    // coefficient is C(19, 9) = 92378; the product is 142262120.
    auto [factor, rest] = reduceSmallParts(sorted);
    const uint64_t c = tableCoefficient(rest);
    return detail::checkedProduct(factor, c, "tabulated overflow");
}

std::pair<uint64_t, std::vector<int>> Multinomial::reduceSmallParts(std::vector<int> parts) {
    uint64_t factor = 1;
    if (parts.size() < 2) return {factor, parts};
    while (parts.size() >= 2) {
        const int k = parts.back();
        // Parts are descending, so the first one above 8 ends the reduction for all those before
        // it. A trailing zero stops it at once, and {5, 2, 0} is passed on whole.
        if (k < 1 || k > 8) break;
        parts.pop_back();
        uint64_t s = 0;
        for (int p : parts) s += static_cast<uint64_t>(p);
        uint64_t numerator = 1;
        // With s the sum of the parts still left, (s+1)·…·(s+k) divided by k! is C(s+k, k). A
        // product of k consecutive integers is divisible by k!, so the division is exact.
        for (int j = 1; j <= k; ++j) numerator = detail::checkedProduct(numerator, s + j, "reduceSmallParts overflow");
        factor = detail::checkedProduct(factor, numerator / factorials[k], "reduceSmallParts overflow");
    }
    return {factor, parts};
}

uint64_t Multinomial::tableCoefficient(const std::vector<int>& rest) {
    if (rest.size() == 1) return 1;
    if (rest.size() == 2) return binomial(static_cast<uint64_t>(rest[0] + rest[1]), static_cast<uint64_t>(rest[1]));
    // The lambda returns by value, so this is a copy taken under the lock; indexing and growth
    // then run without holding it.
    auto table = cachedMultinomial.withLock([](CachedMultinomial<uint64_t>& value) { return value; });
    auto& index = CacheIndex::shared();
    std::optional<Value<uint64_t>> entry;
    std::exception_ptr failure;
    try {
        const auto position = index.index(rest);
        if (position.status != ValueStatus::ok) throw NumericsError::overflow(multinomialOverflowMessage(rest));
        // Tiers are appended one by one until the position lies inside the table; the tier number
        // is raised first because appendTier receives it.
        while (position.value >= static_cast<int64_t>(table.coefficentCache.size())) {
            table.tier += 1;
            table.appendTier(static_cast<int>(table.tier), index);
        }
        entry = table.coefficentCache[static_cast<std::size_t>(position.value)];
    } catch (const NumericsError&) {
        // The error is kept instead of leaving at once, so that the table is put back before it is
        // thrown again.
        failure = std::current_exception();
    }
    // The table goes back with the tiers it completed, on success and on failure alike.
    cachedMultinomial.withLock([&](CachedMultinomial<uint64_t>& value) { value = std::move(table); });
    if (failure) std::rethrow_exception(failure);
    // An entry can itself be marked as not representable, even though its position is valid.
    if (entry->status != ValueStatus::ok) throw NumericsError::overflow(multinomialOverflowMessage(rest));
    return entry->value;
}

// Splits off the last part k and multiplies by C(s+k, k) until two parts remain. {3, 2, 1} gives
// C(6, 1) = 6, then C(5, 3) = 10, together 60. A part of 0 contributes a factor of 1. Parts are
// not checked here; coefficient does that beforehand.
uint64_t Multinomial::coefficientRecursive(const std::vector<int>& descendingParts) {
    std::vector<int> parts = descendingParts;
    if (parts.size() < 2) return 1;
    uint64_t factor = 1;
    while (parts.size() >= 3) {
        const int k = parts.back();
        parts.pop_back();
        uint64_t s = 0;
        for (int p : parts) s += static_cast<uint64_t>(p);
        uint64_t numerator = 1;
        uint64_t kFactorial = 1;
        for (int j = 1; j <= k; ++j) {
            const uint64_t t = s + static_cast<uint64_t>(j);
            if (t >= largest / numerator) throw NumericsError::overflow("coefficientRecursive overflow");
            numerator *= t;
            kFactorial *= static_cast<uint64_t>(j); // k ≤ t, so k! stays below the numerator
        }
        const uint64_t c = numerator / kFactorial;
        if (c >= largest / factor) throw NumericsError::overflow("coefficientRecursive overflow");
        factor *= c;
    }
    const uint64_t b2 = binomial(static_cast<uint64_t>(parts[0] + parts[1]), static_cast<uint64_t>(parts[0]));
    if (b2 >= largest / factor) throw NumericsError::overflow("coefficientRecursive overflow");
    return factor * b2;
}

uint64_t Multinomial::binomial(uint64_t n, uint64_t k) {
    if (k > n) return 0;
    if (k == n) return 1;
    // C(n, k) equals C(n, n−k), so the smaller of the two keeps the loop short.
    const uint64_t m = std::min(k, n - k);
    if (m == 0) return 1;
    uint64_t r = 1;
    for (uint64_t i = 0; i < m; ++i) {
        if (n - i >= largest / r) throw NumericsError::overflow("binomial overflow");
        // After this step r is C(n, i+1), which is why the division leaves no remainder: C(5, 2)
        // runs 5/1 = 5, then 5·4/2 = 10. The guard applies to the product before the division.
        r = r * (n - i) / (i + 1);
    }
    return r;
}

double Multinomial::logMultinomial(const std::vector<int>& partition) {
    if (partition.size() < 2) return 0.0;
    double n = 0.0, sum = 0.0;
    for (int k : partition) {
        n += k;
        sum += std::lgamma(static_cast<double>(k) + 1.0);
    }
    // lgamma(n+1) is ln n!, so {2, 1} gives ln 6 − ln 2 = ln 3.
    return std::lgamma(n + 1.0) - sum;
}

boost::multiprecision::cpp_int Multinomial::exactCoefficient(const std::vector<int>& partition) {
    const auto sorted = detail::checkedDescending(partition);
    using boost::multiprecision::cpp_int;
    cpp_int result = 1;
    long total = 0;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        // result · C(total + k, k), built one factor at a time so that every division is exact.
        for (int j = 1; j <= *it; ++j) {
            result *= total + j;
            result /= j;
        }
        total += *it;
    }
    return result;
}

// Growth under way on a copy does not show here until tableCoefficient puts the table back.
int64_t Multinomial::tier() {
    return cachedMultinomial.withLock([](CachedMultinomial<uint64_t>& value) { return value.tier; });
}

std::size_t Multinomial::tableSize() {
    return cachedMultinomial.withLock([](CachedMultinomial<uint64_t>& value) { return value.coefficentCache.size(); });
}

} // namespace NumericalMethods
